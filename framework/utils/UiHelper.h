#pragma once
// Whether the pointer is over the user interface. RaycastMouse ray casts every interface element
// under the primary pointer through the current UI event system into one shared result list
// (emptied first) and returns that list: the same list object on every call, its content valid
// until the next call. IsOnUi is true when that yields at least one valid result. Without a UI
// event system (a world without interface) the list stays empty and nothing is over the interface.
#include "engine/ui/PointerEvents.h"

#include <vector>

namespace Template::Scripts::Utils {

struct UiHelper {
  static std::vector<engine::ui::RaycastResult>& RaycastMouse();
  static bool IsOnUi();

 private:
  static std::vector<engine::ui::RaycastResult>& results();
};

}  // namespace Template::Scripts::Utils

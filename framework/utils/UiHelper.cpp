#include "framework/utils/UiHelper.h"

#include "engine/input/Input.h"
#include "engine/ui/EventSystem.h"

#include <algorithm>

namespace Template::Scripts::Utils {

std::vector<engine::ui::RaycastResult>& UiHelper::results() {
  static std::vector<engine::ui::RaycastResult> list;
  return list;
}

std::vector<engine::ui::RaycastResult>& UiHelper::RaycastMouse() {
  auto& list = results();
  list.clear();
  engine::ui::EventSystem* events = engine::ui::EventSystem::current();
  if (!events) return list;
  engine::ui::PointerEventData eventData;
  eventData.pointerId = -1;
  const glm::vec3 p = engine::Input::mousePosition();
  eventData.position = {p.x, p.y};
  events->RaycastAll(eventData, list);
  return list;
}

bool UiHelper::IsOnUi() {
  const auto& list = RaycastMouse();
  return std::any_of(list.begin(), list.end(), [](const engine::ui::RaycastResult& r) { return r.isValid(); });
}

}  // namespace Template::Scripts::Utils

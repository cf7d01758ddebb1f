#pragma once
// One finish screen (the win screen or the lose screen). Hidden from the scene's start; Show opens
// it: the view, the earned group exactly when the amount is to be shown, the earned amount as a
// money text and the level number ("Level 1"). Its button calls OnCollect, which invokes the
// screen's _onPress list (the win screen's leads to the next level, the lose screen's to a replay).
//
// The earned amount is counted up: the text runs from $0 to the amount over kCountSeconds of
// unscaled time (so a slowed game does not drag it) and always ends on exactly
// StringUtils::ToKMB(amount) ($22 for 22). The optional elements may be left unset.
#include "engine/content/EventList.h"
#include "engine/content/FieldTable.h"
#include "engine/core/GameObject.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Text.h"
#include "framework/di/InjectedMono.h"

#include <cstdint>

namespace Template::Scripts::UI::WinLose {

class FinishView : public Template::Scripts::DI::InjectedMono {
 public:
  static const engine::content::FieldTable& Fields();

  static constexpr float kCountSeconds = 0.6f;

  void Show(bool showEarn, std::int32_t amountEarn);
  void OnCollect();

 protected:
  void OnSyncStart() override;

 private:
  engine::Ref<engine::GameObject> _earn;
  engine::Ref<engine::ui::Text> _earnText;
  engine::Ref<engine::ui::Text> _levelText;
  engine::Ref<engine::GameObject> _view;
  engine::content::EventList _onPress;
  engine::Tween _count;
};

}  // namespace Template::Scripts::UI::WinLose

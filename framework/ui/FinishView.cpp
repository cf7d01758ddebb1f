#include "framework/ui/FinishView.h"

#include "engine/tween/Tweens.h"
#include "framework/levels/SceneProgression.h"
#include "framework/utils/StringUtils.h"

#include <cmath>

namespace Template::Scripts::UI::WinLose {

using Template::Scripts::Utils::StringUtils;

const engine::content::FieldTable& FinishView::Fields() {
  using engine::content::Field;
  static const auto table = engine::content::FieldTable::Of<FinishView>(
      &InjectedMono::Fields(), {
                                   HELI_FIELD(FinishView, _earn),
                                   HELI_FIELD(FinishView, _earnText),
                                   HELI_FIELD(FinishView, _levelText),
                                   HELI_FIELD(FinishView, _view),
                                   HELI_FIELD(FinishView, _onPress),
                               });
  return table;
}

void FinishView::OnSyncStart() {
  if (_view) _view->SetActive(false);
}

void FinishView::Show(bool showEarn, std::int32_t amountEarn) {
  if (_view) _view->SetActive(true);
  if (_earn) _earn->SetActive(showEarn);
  if (_earnText) {
    engine::ui::Text* text = _earnText.get();
    _count.Kill();
    const std::string final = StringUtils::ToKMB(amountEarn);
    if (amountEarn == 0 || !text->gameObject().activeInHierarchy()) {
      text->SetText(final);
    } else {
      text->SetText(StringUtils::ToKMB(0));
      _count = engine::tween::Float(_earnText, 0.f, static_cast<float>(amountEarn), kCountSeconds,
                                    [text](float v) { text->SetText(StringUtils::ToKMB(static_cast<std::int32_t>(std::lround(v)))); })
                   .SetUnscaledTime()
                   .SetEase(engine::Ease::OutQuad)
                   .OnComplete(_earnText, [text, final] { text->SetText(final); });
    }
  }
  if (_levelText) _levelText->SetText("Level " + std::to_string(Levels::SceneProgression::TotalFinishedScenes()));
}

void FinishView::OnCollect() { _onPress.Invoke(); }

}  // namespace Template::Scripts::UI::WinLose

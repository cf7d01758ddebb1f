#include "framework/samples/ui/UiSampleAnimator.h"

#include "engine/content/FieldTable.h"
#include "engine/tween/TransformTweens.h"
#include "engine/tween/Tweens.h"

namespace Template::Samples::UI {

const engine::content::FieldTable& UiSampleAnimator::Fields() {
  using namespace engine::content;
  static const auto table = FieldTable::Of<UiSampleAnimator>({
      HELI_FIELD(UiSampleAnimator, _spinner),
      HELI_FIELD(UiSampleAnimator, _pulse),
      HELI_FIELD(UiSampleAnimator, _fill),
      HELI_FIELD(UiSampleAnimator, _fade),
      HELI_FIELD(UiSampleAnimator, _toggled),
  });
  return table;
}

void UiSampleAnimator::Start() {
  using engine::Ease;
  using engine::LoopType;
  if (_spinner)
    engine::tween::RotateLocal(*_spinner, {0, 0, -360}, 3.f, engine::RotateMode::Full)
        .SetEase(Ease::Linear)
        .SetLoops(-1);
  if (_pulse) engine::tween::Scale(*_pulse, 1.08f, 0.6f).SetEase(Ease::InOutSine).SetLoops(-1, LoopType::Yoyo);
  if (_fill) {
    engine::ui::Image* image = _fill.get();
    engine::tween::Float(_fill, 0.3f, 1.f, 1.5f, [image](float v) { image->SetFillAmount(v); })
        .SetEase(Ease::InOutCubic)
        .SetLoops(-1);
  }
  if (_fade) {
    engine::ui::Graphic* g = _fade.get();
    engine::tween::To(
        _fade, [g] { return g->color().a; },
        [g](float a) {
          engine::Color c = g->color();
          c.a = a;
          g->SetColor(c);
        },
        0.25f, 0.9f)
        .SetEase(Ease::InOutQuad)
        .SetLoops(-1, LoopType::Yoyo);
  }
}

void UiSampleAnimator::ToggleTarget() {
  if (_toggled) _toggled->SetActive(!_toggled->activeSelf());
}

}  // namespace Template::Samples::UI

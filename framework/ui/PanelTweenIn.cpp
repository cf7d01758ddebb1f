#include "framework/ui/PanelTweenIn.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/CanvasGroup.h"

namespace Template::Scripts::UI::Helpers {

void PanelTweenIn::Awake() {
  _restScale = transform().localScale();
  if (auto* group = gameObject().GetComponent<engine::ui::CanvasGroup>()) _restAlpha = group->alpha();
}

void PanelTweenIn::OnEnable() {
  engine::Transform* t = &transform();
  _scale.Kill();
  t->SetLocalScale(_restScale * kFromScale);
  _scale = engine::tween::To(
               engine::Ref<engine::Object>(t), [t] { return t->localScale(); },
               [t](const engine::Vector3& s) { t->SetLocalScale(s); }, _restScale, kSeconds)
               .SetEase(engine::Ease::OutBack)
               .SetUnscaledTime();
  if (auto* group = gameObject().GetComponent<engine::ui::CanvasGroup>()) {
    _fade.Kill();
    group->SetAlpha(0);
    _fade = engine::tween::Float(engine::Ref<engine::Object>(group), 0.f, _restAlpha, kSeconds,
                                 [group](float a) { group->SetAlpha(a); })
                .SetUnscaledTime();
  }
}

void PanelTweenIn::OnDisable() {
  _scale.Kill();
  _fade.Kill();
  transform().SetLocalScale(_restScale);
  if (auto* group = gameObject().GetComponent<engine::ui::CanvasGroup>()) group->SetAlpha(_restAlpha);
}

}  // namespace Template::Scripts::UI::Helpers

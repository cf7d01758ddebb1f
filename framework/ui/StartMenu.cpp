#include "framework/ui/StartMenu.h"

#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "framework/signals/SignalBus.h"

#include <algorithm>
#include <cmath>

namespace Template::Scripts::UI::StartMenu {

const engine::content::FieldTable& StartMenu::Fields() {
  using engine::content::Field;
  static const auto table = engine::content::FieldTable::Of<StartMenu>(
      &InjectedMono::Fields(), {
                                   HELI_FIELD(StartMenu, _view),
                                   HELI_FIELD(StartMenu, IsTap),
                                   HELI_FIELD(StartMenu, _squashObject),
                               });
  return table;
}

void StartMenu::Start() { StartRoutine(ShowView()); }

engine::Routine StartMenu::ShowView() {
  co_await engine::WaitFrame{};
  if (_view) _view->SetActive(true);
}

void StartMenu::Update() {
  if (IsTap && engine::Input::GetMouseButtonUp(0)) OnClick();
}

void StartMenu::OnClick() {
  if (_squashing || !gameObject().activeInHierarchy()) return;
  StartRoutine(SquashRoutine(Template::Scripts::Callback<>(this, [this] { StartAction(); })));
}

engine::Routine StartMenu::SquashRoutine(Template::Scripts::Callback<> callBack) {
  if (_squashObject) {
    _squashing = true;
    const engine::Vector3 rest = _squashObject->localScale();
    for (float t = 0; t < kSquashSeconds;) {
      co_await engine::WaitFrame{};
      t += engine::Time::unscaledDeltaTime();
      // Down to kSquashScale at half time and back: a triangle over the effect's length.
      const float k = std::clamp(t / kSquashSeconds, 0.f, 1.f);
      const float dip = 1.f - (1.f - kSquashScale) * (1.f - std::abs(2.f * k - 1.f));
      if (_squashObject) _squashObject->SetLocalScale(rest * dip);
    }
    if (_squashObject) _squashObject->SetLocalScale(rest);
    _squashing = false;
  }
  if (callBack.IsLive()) callBack();
}

void StartMenu::StartAction() {
  if (SignalBus) SignalBus->Fire(OnStartLevel{});
  if (_view) _view->SetActive(false);
  gameObject().SetActive(false);
}

}  // namespace Template::Scripts::UI::StartMenu

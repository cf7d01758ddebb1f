/*
 * Converts the helicopter's climb into an eased 0 to 1 share and delivers it to the progress view
 * and the marker. The first fly signal records the starting height and opens the run, Update
 * advances the share each frame, and the finish signal closes it. _flying and _finished gate these
 * steps, and neither is reset here.
 */
#include "game/ui/FlightProgress.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "framework/di/Markers.h"
#include "framework/levels/SceneProgression.h"
#include "framework/signals/SignalBus.h"
#include "game/helicopter/Helicopter.h"
#include "game/system/LevelHelper.h"
#include "game/system/LevelSignals.h"
#include "game/ui/OnClickFlyButton.h"

#include <algorithm>
#include <cmath>

namespace Project::Scripts::Ui {

using Template::Scripts::DI::In;
using Template::Scripts::UI::Progress::UiProgressData;

const engine::content::FieldTable& FlightProgress::Fields() {
  using engine::content::Field;
  static const auto table = engine::content::FieldTable::Of<FlightProgress>(
      &InjectedMono::Fields(), {
                                   HELI_FIELD(FlightProgress, _view),
                                   HELI_FIELD(FlightProgress, _bar),
                                   HELI_FIELD(FlightProgress, _marker),
                                   HELI_FIELD(FlightProgress, _levelHelper, In),
                               });
  return table;
}

void FlightProgress::OnSyncStart() {
  _helicopter = engine::Ref<Helicopter::Helicopter>(engine::World::current().FindObjectOfType<Helicopter::Helicopter>());
  if (!SignalBus) return;
  SignalBus->Sub<OnClickFlyButton>(this, [this](OnClickFlyButton) {
    // Later fly signals are ignored; taking _startY again in mid-flight would drop the measured
    // climb back to zero.
    if (_flying || _finished || !_helicopter) return;
    _flying = true;
    _startY = _helicopter->transform().position().y;
    _shown = 0;
    Deliver();
  });
  SignalBus->Sub<FinishSignal>(this, [this](FinishSignal s) {
    // Set before Deliver, which derives the panel's visibility from it. A win jumps the bar to
    // full, while a loss leaves the share where it was.
    _finished = true;
    if (s.IsWin) _shown = 1;
    if (_flying) Deliver();
    if (_view) _view->SignalOnEvent(UiProgressData{.IsActiveView = false, .ProgressProc = _shown});
  });
}

void FlightProgress::Update() {
  if (!_flying || _finished || !_helicopter) return;
  const float win = _levelHelper ? static_cast<float>(_levelHelper->distanceWin()) : 100.f;
  const float climbed = _helicopter->transform().position().y - _startY;
  // With a win height of 100, a climb of 25 gives 0.25; dropping below the start gives 0. A win
  // height of zero or less counts as full instead of dividing by it.
  const float target = win > 0.f ? std::clamp(climbed / win, 0.f, 1.f) : 1.f;
  // Exponential easing keeps the glide the same at different frame rates: a 0.02 s frame closes
  // about 9.5% of the gap, and 0.2 s in total closes about 63%.
  const float k = 1.f - std::exp(-std::max(engine::Time::deltaTime(), 0.f) / kEaseSeconds);
  // A non-finite target is skipped because it would stay in _shown for good.
  if (std::isfinite(target)) _shown += (target - _shown) * k;
  Deliver();
}

void FlightProgress::Deliver() {
  const int level = Template::Scripts::Levels::SceneProgression::TotalFinishedScenes();
  if (_view)
    _view->SignalOnEvent(UiProgressData{.IsActiveView = !_finished, .ProgressProc = _shown, .CurrentLevel = level,
                                        .NextLevel = level + 1});
  if (_marker && _bar) {
    const float width = _bar->rect().width;
    engine::Vector2 p = _marker->anchoredPosition();
    // Maps the share onto the bar measured from its centre: at width 400, 0 gives -200, 0.25 gives
    // -100 and 1 gives 200.
    p.x = -0.5f * width + width * _shown;
    _marker->SetAnchoredPosition(p);
  }
}

}  // namespace Project::Scripts::Ui

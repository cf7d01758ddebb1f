#include "game/helicopter/Helicopter.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/platform/PlayerPrefs.h"
#include "framework/di/Markers.h"
#include "framework/runtime/WaitSystem.h"
#include "framework/signals/SignalBus.h"
#include "game/camera/OnSetCameraPosition.h"
#include "game/camera/OnStartSlowMo.h"
#include "game/helicopter/Environment.h"
#include "game/helicopter/HelicopterRopeHandler.h"
#include "game/stretcher/Stretcher.h"
#include "game/system/LevelHelper.h"
#include "game/system/LevelSignals.h"
#include "game/system/SystemConfigs.h"
#include "game/tutorial/ShowHoldTutorial.h"
#include "game/ui/OnShowStartButton.h"

#include <cmath>

namespace Project::Scripts::Helicopter {

using Template::Scripts::DI::Find;
using Template::Scripts::DI::GetChild;
using Template::Scripts::DI::In;

namespace {
bool Finite(const engine::Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// The share of the remaining gap that an easing at `rate` a second closes in `dt` seconds. Eased
// once a frame by rate × dt, a long frame closed more of the gap than short frames of the same
// time (at rate × dt ≥ 1 all of it); 1 − e^(−rate·dt) is rate × dt for short frames and closes the
// same share in the same time whatever the frame rate.
float EaseFactor(float rate, float dt) { return rate > 0.f && dt > 0.f ? 1.f - std::exp(-rate * dt) : 0.f; }
}  // namespace

const engine::content::FieldTable& Helicopter::Fields() {
  using engine::content::Field;
  static const auto table = engine::content::FieldTable::Of<Helicopter>(
      &InjectedMono::Fields(), {
                                   HELI_FIELD(Helicopter, _levelHelper, In),
                                   HELI_FIELD(Helicopter, _environment, Find),
                                   HELI_FIELD(Helicopter, _stretcher, Find),
                                   HELI_FIELD(Helicopter, _ropes, Find),
                                   HELI_FIELD(Helicopter, _animator, GetChild),
                                   HELI_FIELD(Helicopter, _deltatime),
                                   HELI_FIELD(Helicopter, _helicopterSpeed),
                                   HELI_FIELD(Helicopter, _targetSpeed),
                                   HELI_FIELD(Helicopter, _IsPressed),
                                   HELI_FIELD(Helicopter, _startFlyFinished),
                               });
  return table;
}

bool Helicopter::ShowTutorialHold() { return engine::PlayerPrefs::GetInt(kTutorialFirstHoldKey, 0) == 0; }

void Helicopter::OnSyncStart() {
  if (SignalBus) {
    SignalBus->Sub<Cam::OnStartSlowMo>(this, [this](Cam::OnStartSlowMo) { OnStartSlowMo(); });
    SignalBus->Sub<FinishSignal>(this, [this](FinishSignal) { OnFinish(); });
    SignalBus->Sub<Ui::OnShowStartButton>(this, [this](Ui::OnShowStartButton s) { OnShowStartButton(s.ShowButton); });
    SignalBus->Sub<&Helicopter::OnClickFlyButton>(this);
    SignalBus->Sub<FinishSignal>(this, [this](FinishSignal) { OnFinishHidePrompt(); });
  }
  std::string missing;
  if (!_environment) missing += " Environment";
  if (!_stretcher) missing += " Stretcher";
  if (!_levelHelper) missing += " LevelHelper";
  if (!missing.empty())
    engine::log::warning("{}: Helicopter: the scene has no{}; the flight goes on without it", gameObject().path(),
                         missing);
}

void Helicopter::OnClickFlyButton(Project::Scripts::OnClickFlyButton data) {
  const auto& h = System::HelicopterOf(*this);
  if (_firstFlyClick) {
    _xDir = h.PressedFlyDirection.x;
    _firstFlyClick = false;
    _routine = StartRoutine(Fly());
  }
  _isFingerOnButton = data.Clicked;
  if (data.Clicked) {
    _helicopterRotation = h.PressedRotation;
    _helicopterDir = h.PressedFlyDirection;
    _IsPressed = true;
    _targetSpeed = h.PressedHelicopterMoveSpeed;
    if (_stretcher) _stretcher->StopShake();
    StopRoutine(_waitRoutine);
    if (_isActiveHoldTutorial && SignalBus) SignalBus->Fire(Tutorial::ShowHoldTutorial{.Enable = false});
    _isActiveHoldTutorial = false;
  } else if (_startFlyFinished) {
    _helicopterRotation = h.FreeRotation;
    _helicopterDir = h.FreeFlyDirection;
    _IsPressed = false;
    _targetSpeed = h.FreeHelicopterMoveSpeed;
    if (_stretcher) _stretcher->StartShake();
    if (!_isActiveHoldTutorial && WaitSystem)
      _waitRoutine = WaitSystem->WaitRoutine(kHoldPromptDelay, {this, [this] {
                                                                  if (SignalBus)
                                                                    SignalBus->Fire(Tutorial::ShowHoldTutorial{.Enable = true});
                                                                  _isActiveHoldTutorial = true;
                                                                }});
  }
}

void Helicopter::EndStartOfFlight() {
  _xDir = 0;
  _startFlyFinished = true;
  if (!_isFingerOnButton) OnClickFlyButton(Project::Scripts::OnClickFlyButton{.Clicked = false});
}

engine::Routine Helicopter::Fly() {
  if (_ropes) _ropes->StartRopes();
  if (SignalBus)
    SignalBus->Fire(Cam::OnSetCameraPosition{.FollowFly = false,
                                             .FollowCharacter = false,
                                             .Target = {},
                                             .PositionID = Cam::CameraPositionId::Attach});
  const float changeTime = System::HelicopterOf(*this).ChangeDirectionTime;
  if (WaitSystem)
    WaitSystem->WaitRoutine(changeTime, {this, [this] { EndStartOfFlight(); }});
  else
    EndStartOfFlight();
  if (_levelHelper) _levelHelper->StartTimer(this);
  // The sideways drift lasts changeTime of game time exactly: the wait that ends it comes on the
  // first frame past it, so a frame that spans its end drifts only for the part before it (else a
  // slow frame rate drifts the load a frame's worth further and swings it harder).
  const double driftEnd = gameObject().world().time().time + changeTime;
  co_await engine::WaitFrame{};
  for (;;) {
    const auto& h = System::HelicopterOf(*this);
    const float dt = engine::Time::deltaTime();
    const engine::Quaternion goal = engine::math::Euler(_helicopterRotation);
    const engine::Quaternion turned = engine::math::Lerp(transform().rotation(), goal, EaseFactor(1.f, dt));
    if (std::isfinite(turned.w) && std::isfinite(turned.x) && std::isfinite(turned.y) && std::isfinite(turned.z))
      transform().SetRotation(turned);
    const float eased = engine::math::Lerp(_helicopterSpeed, _targetSpeed, EaseFactor(h.HelicopterAcceleration, dt));
    if (std::isfinite(eased)) _helicopterSpeed = eased;
    const double now = gameObject().world().time().time;
    const float inDrift = dt > 0.f ? engine::math::Clamp01(static_cast<float>((driftEnd - (now - dt)) / dt)) : 0.f;
    Move(engine::Vector3(_xDir * inDrift, _helicopterDir.y, _helicopterDir.z), _IsPressed);
    co_await engine::WaitFrame{};
  }
}

engine::Routine Helicopter::FinalFly() {
  StopRoutine(_waitRoutine);
  for (;;) {
    const auto& h = System::HelicopterOf(*this);
    Move(engine::Vector3(_xDir, h.FreeFlyDirection.y, h.FreeFlyDirection.z), true);
    co_await engine::WaitFrame{};
  }
}

void Helicopter::Move(const engine::Vector3& direction, bool isButton) {
  const float step = engine::Time::deltaTime() * _helicopterSpeed * _deltatime;
  const engine::Vector3 next = transform().position() + direction * step;
  if (Finite(next)) transform().SetPosition(next);
  if (_environment) _environment->Move(isButton);
}

void Helicopter::OnFinish() {
  StopRoutine(_routine);
  _routine = StartRoutine(FinalFly());
}

void Helicopter::OnShowStartButton(bool showButton) {
  // The prompt to hold the fly button is shown only while the button is: it hides with the button
  // (still due, not dismissed) and is asked for again when the button shows.
  if (!showButton) {
    if (_isActiveHoldTutorial && SignalBus)
      SignalBus->Fire(Tutorial::ShowHoldTutorial{.Enable = false, .Dismiss = false});
    _isActiveHoldTutorial = false;
    return;
  }
  if (!ShowTutorialHold()) return;
  if (SignalBus) SignalBus->Fire(Tutorial::ShowHoldTutorial{.Enable = true});
  _isActiveHoldTutorial = true;
}

void Helicopter::OnFinishHidePrompt() {
  if (_isActiveHoldTutorial && SignalBus) SignalBus->Fire(Tutorial::ShowHoldTutorial{.Enable = false});
}

void Helicopter::OnStartSlowMo() {
  if (_animator) _animator->SetSpeed(kSlowMotionFactor);
  _deltatime = kSlowMotionFactor;
}

}  // namespace Project::Scripts::Helicopter

namespace Project::Scripts::General {

const engine::content::FieldTable& Environment::Fields() {
  using engine::content::Field;
  static const auto table = engine::content::FieldTable::Of<Environment>(
      &InjectedMono::Fields(), {
                                   HELI_FIELD(Environment, _direction),
                                   HELI_FIELD(Environment, _speedButton),
                                   HELI_FIELD(Environment, _speedFree),
                               });
  return table;
}

void Environment::Move(bool isButton) {
  const float speed = isButton ? _speedButton : _speedFree;
  const engine::Vector3 next = transform().position() + _direction * (speed * engine::Time::deltaTime());
  if (std::isfinite(next.x) && std::isfinite(next.y) && std::isfinite(next.z)) transform().SetPosition(next);
}

}  // namespace Project::Scripts::General

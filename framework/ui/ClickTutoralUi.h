#pragma once
// The tap-here overlay: an animated pointer shown on request, optionally at a screen position,
// whose animation starts half a second after it is shown. Driven only through its two signals.
//
//   StartAnimation: shows the overlay; cancels a reveal still pending; the reveal, 0.5 s of game
//                   time later, switches the animation component's object on and enables it.
//                   So two starts 0.3 s apart reveal the animation 0.5 s after the second.
//   StopAnimation:  hides the overlay and switches the animation off — and cancels a pending
//                   reveal, so that a stop within 0.5 s of a start does not switch the animation on
//                   again behind a hidden overlay.
// The position signal first moves the overlay (x and y of Position become its anchored position)
// and then starts or stops it, so an inactive one still moves it before hiding it.
#include "engine/content/FieldTable.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/routine/Routine.h"
#include "engine/ui/RectTransform.h"
#include "framework/di/InjectedMono.h"
#include "framework/signals/ISignal.h"

namespace Template::Scripts::RuntimeUtils {
class WaitSystem;
}

namespace Template::Scripts::UI::Tutorial {

class ClickTutoralUi : public Template::Scripts::DI::InjectedMono {
 public:
  // Show (IsActive) or hide the tap-here animation.
  struct ClickTutorialSignal : Template::Scripts::Signal::ISignal {
    bool IsActive = false;
  };
  // The same, first placing the animation at Position (x and y become the view's anchored
  // position; z is ignored).
  struct ClickTutorialAnchorPositionSignal : Template::Scripts::Signal::ISignal {
    bool IsActive = false;
    engine::Vector3 Position{0, 0, 0};
  };

  static const engine::content::FieldTable& Fields();
  static constexpr float kRevealDelay = 0.5f;

 protected:
  void OnSyncStart() override;

 private:
  void OnTutorialSignal(ClickTutorialSignal obj);
  void OnTutorialPos(ClickTutorialAnchorPositionSignal obj);
  void Show(bool value);
  void StartAnimation();
  void StopAnimation();

  engine::Ref<engine::ui::RectTransform> _view;
  engine::Ref<engine::Behaviour> _animator1;
  engine::Ref<Template::Scripts::RuntimeUtils::WaitSystem> _waitSystem;
  engine::RoutineHandle _pendingReveal;
};

// A pulsing press, the animation of the tap-here pointer: while enabled, its object's scale dips
// to kLow and comes back once every kPeriod seconds of unscaled time; disabled, it rests at the
// scale it had when it was enabled.
class TapPulse : public engine::Behaviour {
 public:
  static constexpr float kLow = 0.8f;
  static constexpr float kPeriod = 0.8f;

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  engine::Vector3 _rest{1.f};
  float _t = 0;
};

}  // namespace Template::Scripts::UI::Tutorial

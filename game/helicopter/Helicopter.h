#pragma once
// The player's vehicle. It waits until the first fly-button signal, which starts its flight routine
// (Fly): ropes made opaque, the camera sent to its flight framing, the level timer started, and for
// ChangeDirectionTime seconds a sideways drift during which releases are held back. From then on
// each frame it leans toward the target orientation of the current mode, eases its speed toward the
// mode's target speed (both easings close the same share of the gap per second at any frame rate)
// and moves along the mode's direction, scrolling the scenery. A press selects
// the held mode (lean PressedRotation, speed PressedHelicopterMoveSpeed) and calms the stretcher; a
// release the free mode (FreeRotation, FreeHelicopterMoveSpeed), sets the stretcher swinging and
// asks for the hold prompt 3 s later. At the finish it flies on (FinalFly) at the speed and lean it
// had. Slow motion makes it cover 5 % of its distance per frame.
//
// Without an Environment, a Stretcher or a LevelHelper it still flies (one warning names what is
// missing); a frame whose step would not be finite does not move it.
#include "engine/content/FieldTable.h"
#include "engine/core/Math.h"
#include "engine/render/Animator.h"
#include "engine/routine/Routine.h"
#include "framework/di/InjectedMono.h"
#include "game/ui/OnClickFlyButton.h"

namespace Project::Scripts::General {
class Environment;
}
namespace Project::Scripts::Stretcher {
class Stretcher;
}
namespace Project::Scripts::System {
class LevelHelper;
}

namespace Project::Scripts::Helicopter {

class HelicopterRopeHandler;

class Helicopter : public Template::Scripts::DI::InjectedMono {
 public:
  static const engine::content::FieldTable& Fields();

  // True while the stored preference "TutorialFirstHold" is 0 (absent reads 0).
  static bool ShowTutorialHold();
  static constexpr const char* kTutorialFirstHoldKey = "TutorialFirstHold";
  static constexpr float kHoldPromptDelay = 3.f;
  static constexpr float kSlowMotionFactor = 0.05f;

  void OnClickFlyButton(Project::Scripts::OnClickFlyButton data);

  // State, for the camera, the tutorial and tests.
  bool isFlying() const { return !_firstFlyClick; }
  bool isPressed() const { return _IsPressed; }
  bool startFlyFinished() const { return _startFlyFinished; }
  bool isActiveHoldTutorial() const { return _isActiveHoldTutorial; }
  float speed() const { return _helicopterSpeed; }
  float targetSpeed() const { return _targetSpeed; }
  float timeFactor() const { return _deltatime; }

 protected:
  void OnSyncStart() override;

 private:
  engine::Routine Fly();
  engine::Routine FinalFly();
  void Move(const engine::Vector3& direction, bool isButton);
  void OnFinish();
  void OnShowStartButton(bool showButton);
  void OnFinishHidePrompt();
  void OnStartSlowMo();
  void EndStartOfFlight();

  engine::Ref<System::LevelHelper> _levelHelper;
  engine::Ref<General::Environment> _environment;
  engine::Ref<Stretcher::Stretcher> _stretcher;
  engine::Ref<HelicopterRopeHandler> _ropes;
  engine::Ref<engine::Animator> _animator;
  bool _firstFlyClick = true;
  engine::RoutineHandle _routine;
  engine::RoutineHandle _waitRoutine;
  float _deltatime = 1;
  engine::Vector3 _helicopterRotation{0.f};
  engine::Vector3 _helicopterDir{0.f};
  float _helicopterSpeed = 0;
  float _targetSpeed = 0;
  float _xDir = 0;
  bool _IsPressed = false;
  bool _startFlyFinished = false;
  bool _isFingerOnButton = false;
  bool _isActiveHoldTutorial = false;
};

}  // namespace Project::Scripts::Helicopter

#pragma once
// Teaches the two gestures with an animated hand.
// - Tap tutorial (when the scene has tutorial points and the stored "Tutorial" is 0): from the
//   level start, once the camera's connect move is over (CameraConnectMove seconds), the hand
//   presses on the first point, drags to the second over _pointMoveTime, lifts, and again, until
//   the player presses anywhere; that press hides the hand and stores "Tutorial" = 1 for good.
//   Every later press in the scene runs that end action again (it stops whatever routine _routine
//   holds then, as a hold loop).
// - Hold tutorial (asked for by the helicopter through ShowHoldTutorial): true shows the hold view
//   and loops a long press of its hand (down 2 s, up 0.4 s); false stops the loop, stores
//   "TutorialFirstHold" = 1 (unless Dismiss is false: the fly button hid, the prompt stays due)
//   and hides the view.
// A points list with fewer than two screen points ends the tap loop with one logged error (after
// placing the hand on the first point, if there is one); the game goes on.
#include "engine/content/FieldTable.h"
#include "engine/core/GameObject.h"
#include "engine/routine/Routine.h"
#include "framework/di/InjectedMono.h"
#include "game/tutorial/ShowHoldTutorial.h"
#include "game/tutorial/TutorialPoints.h"
#include "game/ui/Cursor.h"

namespace Project::Scripts::Tutorial {

class TutorialCursorHandler : public Template::Scripts::DI::InjectedMono {
 public:
  static const engine::content::FieldTable& Fields();

  static constexpr const char* kTutorialKey = "Tutorial";
  static constexpr const char* kTutorialFirstHoldKey = "TutorialFirstHold";
  static constexpr float kHoldDownSeconds = 2.f;

  // The tap tutorial is due: the scene has tutorial points and "Tutorial" is 0 (absent reads 0).
  bool ShowTutorial() const;

 protected:
  void OnSyncStart() override;

 private:
  engine::Routine MoveCursorAttach();
  engine::Routine WaitForClick();
  engine::Routine ShowHold();
  void EndTapTutorial();
  void OnShowHoldTutorial(ShowHoldTutorial data);

  engine::Ref<Ui::CursorHand::Cursor> _cursor;
  engine::Ref<engine::GameObject> _holdTutorial;
  engine::Ref<Ui::CursorHand::Cursor> _holdCursor;
  float _pointMoveTime = 1;
  engine::Ref<TutorialPoints> _tutorialPoints;
  engine::RoutineHandle _routine;
};

}  // namespace Project::Scripts::Tutorial

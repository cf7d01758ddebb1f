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
// A lesson: points in pairs (a rope head, then its connector), more than one pair. The hand shows
// the first pair whose head is not attached yet; a press hides it (and stores "Tutorial" = 1 as
// above), and once the finger lifts the hand comes back for the next pair still due, until every
// pointed head is attached. While such a lesson runs, the hold prompt waits: it shows when the
// last pointed head is on (in the frame it attaches), so the player is asked to fly only once the
// hints are all followed.
// _hint (optional): one line of text shown and hidden with the tap hand.
#include "engine/content/FieldTable.h"
#include "engine/core/GameObject.h"
#include "engine/routine/Routine.h"
#include "engine/tween/Tween.h"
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
  // After a lesson's press is released, the wait before the hand shows the next pair.
  static constexpr float kResumeSeconds = 0.3f;

  // The tap tutorial is due: the scene has tutorial points and "Tutorial" is 0 (absent reads 0).
  bool ShowTutorial() const;
  // A lesson is under way (pairs of points still due, the hold prompt waiting for them).
  bool lessonRunning() const { return _lessonRunning; }

 protected:
  void OnSyncStart() override;

 private:
  // The pair the hand shows now: the first whose head is not attached (-1: none left).
  int PendingPair() const;
  bool IsLesson() const;
  void ShowTapHand(bool on);
  void EndLesson();
  engine::Routine ResumeAfterRelease();
  engine::Routine MoveCursorAttach(bool waitForCamera = true);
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
  engine::Ref<engine::GameObject> _hint;
  engine::RoutineHandle _resume;
  engine::Tween _handTween;
  bool _lessonRunning = false;
  bool _holdPending = false;
};

}  // namespace Project::Scripts::Tutorial

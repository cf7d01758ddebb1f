#include "game/tutorial/TutorialCursorHandler.h"

#include "engine/input/Input.h"
#include "engine/platform/PlayerPrefs.h"
#include "engine/tween/UiTweens.h"
#include "framework/signals/SignalBus.h"
#include "game/system/LevelSignals.h"
#include "game/rope/RopeHead.h"
#include "game/system/SystemConfigs.h"

#include <stdexcept>

namespace Project::Scripts::Tutorial {

using Ui::CursorHand::Cursor;

const engine::content::FieldTable& TutorialCursorHandler::Fields() {
  using engine::content::Field;
  static const auto table = engine::content::FieldTable::Of<TutorialCursorHandler>(
      &InjectedMono::Fields(), {
                                   HELI_FIELD(TutorialCursorHandler, _cursor),
                                   HELI_FIELD(TutorialCursorHandler, _holdTutorial),
                                   HELI_FIELD(TutorialCursorHandler, _holdCursor),
                                   HELI_FIELD(TutorialCursorHandler, _pointMoveTime),
                                   HELI_FIELD(TutorialCursorHandler, _tutorialPoints),
                                   HELI_FIELD(TutorialCursorHandler, _hint),
                               });
  return table;
}

bool TutorialCursorHandler::ShowTutorial() const {
  return _tutorialPoints && engine::PlayerPrefs::GetInt(kTutorialKey, 0) == 0;
}

bool TutorialCursorHandler::IsLesson() const { return _tutorialPoints && _tutorialPoints->points().size() > 2; }

int TutorialCursorHandler::PendingPair() const {
  if (!_tutorialPoints) return -1;
  const auto& points = _tutorialPoints->points();
  for (std::size_t i = 0; i + 1 < points.size(); i += 2) {
    const engine::Transform* t = points[i].get();
    const Rope::RopeHead* head = t ? t->gameObject().GetComponent<Rope::RopeHead>() : nullptr;
    if (!head || !head->IsAttached()) return static_cast<int>(i / 2);
  }
  return -1;
}

void TutorialCursorHandler::ShowTapHand(bool on) {
  if (_cursor) _cursor->gameObject().SetActive(on);
  if (_hint) _hint->SetActive(on);
}

void TutorialCursorHandler::EndLesson() {
  _lessonRunning = false;
  StopRoutine(_resume);
  ShowTapHand(false);
  if (_holdPending) {
    _holdPending = false;
    OnShowHoldTutorial(ShowHoldTutorial{.Enable = true});
  }
}

void TutorialCursorHandler::OnSyncStart() {
  if (_hint) _hint->SetActive(false);
  if (!SignalBus) return;
  SignalBus->Sub<OnStartLevel>(this, [this](OnStartLevel) {
    if (!ShowTutorial()) return;
    _lessonRunning = IsLesson();
    _routine = StartRoutine(MoveCursorAttach());
    StartRoutine(WaitForClick());
  });
  SignalBus->Sub<&TutorialCursorHandler::OnShowHoldTutorial>(this);
}

engine::Routine TutorialCursorHandler::MoveCursorAttach(bool waitForCamera) {
  if (waitForCamera) co_await engine::WaitSeconds{System::GeneralOf(*this).CameraConnectMove};
  ShowTapHand(true);
  std::vector<engine::Vector3> points;  // kept across the loop's turns: they allocate nothing after the first
  for (;;) {
    if (_tutorialPoints)
      _tutorialPoints->UiPoints(points);
    else
      points.clear();
    // A lesson shows the pair still due; a single pair is shown for as long as the loop runs.
    const int pending = IsLesson() ? PendingPair() : 0;
    if (pending < 0) {
      EndLesson();
      co_return;
    }
    const std::size_t from = 2 * static_cast<std::size_t>(pending);
    Cursor* cursor = _cursor.get();
    _handTween.Kill();  // a move left over from before a press would carry the hand off its point
    if (cursor && points.size() > from) cursor->SetScreenPosition(engine::Vector2(points[from].x, points[from].y));
    if (points.size() < 2)
      throw std::out_of_range("the tutorial points give " + std::to_string(points.size()) +
                              " screen points; the hand needs two");
    if (cursor) cursor->ClickDown();
    co_await engine::WaitSeconds{Cursor::ClickTime};
    if (_cursor && _cursor->rectTransform()) {
      const std::size_t to_i = points.size() > from + 1 ? from + 1 : 1;
      const engine::Vector2 to = _cursor->AnchoredPositionFor(engine::Vector2(points[to_i].x, points[to_i].y));
      _handTween = engine::tween::AnchorPos(*_cursor->rectTransform(), to, _pointMoveTime);
    }
    co_await engine::WaitSeconds{_pointMoveTime};
    if (_cursor) _cursor->ClickUp();
    co_await engine::WaitSeconds{Cursor::ClickTime};
    co_await engine::WaitFrame{};
  }
}

engine::Routine TutorialCursorHandler::WaitForClick() {
  for (;;) {
    if (engine::Input::GetMouseButtonDown(0)) EndTapTutorial();
    co_await engine::WaitFrame{};
  }
}

void TutorialCursorHandler::EndTapTutorial() {
  StopRoutine(_routine);
  ShowTapHand(false);
  engine::PlayerPrefs::SetInt(kTutorialKey, 1);
  if (_lessonRunning) {
    StopRoutine(_resume);
    _resume = StartRoutine(ResumeAfterRelease());
  }
}

engine::Routine TutorialCursorHandler::ResumeAfterRelease() {
  while (engine::Input::GetMouseButton(0)) co_await engine::WaitFrame{};
  // The head a drop took slides on and the ropes system hears of it; then the next pair is due.
  co_await engine::WaitSeconds{kResumeSeconds};
  if (!_lessonRunning) co_return;
  if (PendingPair() < 0) {
    EndLesson();
    co_return;
  }
  _routine = StartRoutine(MoveCursorAttach(false));
}

void TutorialCursorHandler::OnShowHoldTutorial(ShowHoldTutorial data) {
  if (data.Enable && _lessonRunning) {
    if (PendingPair() >= 0) {
      _holdPending = true;  // shown once the lesson's last head is on
      return;
    }
    // The last pointed head is on now (the helicopter asks as it attaches): the lesson is over and
    // the prompt shows in the same frame.
    _lessonRunning = false;
    StopRoutine(_resume);
    ShowTapHand(false);
  }
  if (!data.Enable) _holdPending = false;
  if (data.Enable) {
    if (_holdTutorial) _holdTutorial->SetActive(true);
    _routine = StartRoutine(ShowHold());
  } else {
    StopRoutine(_routine);
    if (data.Dismiss) engine::PlayerPrefs::SetInt(kTutorialFirstHoldKey, 1);
    if (_holdTutorial) _holdTutorial->SetActive(false);
  }
}

engine::Routine TutorialCursorHandler::ShowHold() {
  for (;;) {
    if (_holdCursor) _holdCursor->ClickDown();
    co_await engine::WaitSeconds{kHoldDownSeconds};
    if (_holdCursor) _holdCursor->ClickUp();
    co_await engine::WaitSeconds{Cursor::ClickTime};
  }
}

}  // namespace Project::Scripts::Tutorial

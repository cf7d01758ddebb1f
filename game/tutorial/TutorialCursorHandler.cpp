#include "game/tutorial/TutorialCursorHandler.h"

#include "engine/input/Input.h"
#include "engine/platform/PlayerPrefs.h"
#include "engine/tween/UiTweens.h"
#include "framework/signals/SignalBus.h"
#include "game/system/LevelSignals.h"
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
                               });
  return table;
}

bool TutorialCursorHandler::ShowTutorial() const {
  return _tutorialPoints && engine::PlayerPrefs::GetInt(kTutorialKey, 0) == 0;
}

void TutorialCursorHandler::OnSyncStart() {
  if (!SignalBus) return;
  SignalBus->Sub<OnStartLevel>(this, [this](OnStartLevel) {
    if (!ShowTutorial()) return;
    _routine = StartRoutine(MoveCursorAttach());
    StartRoutine(WaitForClick());
  });
  SignalBus->Sub<&TutorialCursorHandler::OnShowHoldTutorial>(this);
}

engine::Routine TutorialCursorHandler::MoveCursorAttach() {
  co_await engine::WaitSeconds{System::GeneralOf(*this).CameraConnectMove};
  if (_cursor) _cursor->gameObject().SetActive(true);
  for (;;) {
    const std::vector<engine::Vector3> points = _tutorialPoints ? _tutorialPoints->UiPoints() : std::vector<engine::Vector3>{};
    Cursor* cursor = _cursor.get();
    if (cursor && !points.empty()) cursor->SetScreenPosition(engine::Vector2(points[0].x, points[0].y));
    if (points.size() < 2)
      throw std::out_of_range("the tutorial points give " + std::to_string(points.size()) +
                              " screen points; the hand needs two");
    if (cursor) cursor->ClickDown();
    co_await engine::WaitSeconds{Cursor::ClickTime};
    if (_cursor && _cursor->rectTransform()) {
      const engine::Vector2 to = _cursor->AnchoredPositionFor(engine::Vector2(points[1].x, points[1].y));
      engine::tween::AnchorPos(*_cursor->rectTransform(), to, _pointMoveTime);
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
  if (_cursor) _cursor->gameObject().SetActive(false);
  engine::PlayerPrefs::SetInt(kTutorialKey, 1);
}

void TutorialCursorHandler::OnShowHoldTutorial(ShowHoldTutorial data) {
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

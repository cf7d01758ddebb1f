#pragma once
// Lets the player drag rope heads before the flight. From the level start until the first
// fly-button signal a routine reads the primary pointer every frame: a press whose sphere cast
// (radius 1, 100 units, through the main camera) hits a collider on the "RopeHead" layer picks
// that head up (RopeHead::StartMove); while the pointer stays down the head follows the point this
// routine read (RopeHead::MoveToward); lifting the pointer drops it (EndMove: onto a connector or
// back home). Any fly-button signal
// stops the routine at once; a drag under way is then left as it is (no EndMove). A long frame may
// hold several of the finger's events: a press picks where the finger went down, a release before
// the next press drops the carried head first, and a press released within the frame picks and
// drops at once.
//
// Only the primary pointer drags (mouse button 0 or the first finger): a second finger touching
// down during a drag neither picks a head nor ends the drag.
//
// Without a main camera no head can be picked; one warning names this object. A picked head that
// is destroyed mid-drag ends the drag quietly.
#include "engine/content/FieldTable.h"
#include "engine/routine/Routine.h"
#include "framework/di/InjectedMono.h"
#include "game/ui/OnClickFlyButton.h"

namespace Project::Scripts::Rope {
class RopeHead;
}

namespace Project::Scripts::System {

class InputSystem : public Template::Scripts::DI::InjectedMono {
 public:
  static const engine::content::FieldTable& Fields();

  static constexpr float kPickRadius = 1.f;
  static constexpr float kPickDistance = 100.f;
  static constexpr const char* kRopeHeadLayer = "RopeHead";

  bool isReading() const { return _routine.IsRunning(); }
  bool isMoveActive() const { return _isMoveActive; }
  Rope::RopeHead* activeRopeHead() const { return _activeRopeHead.get(); }

 protected:
  void OnSyncStart() override;

 private:
  engine::Routine ReadInput();
  // The head under a press at this screen point, or nullptr (also when nothing but another
  // object of the layer is hit, which `hitSomething` tells).
  Rope::RopeHead* Pick(const engine::Vector2& screen, bool& hitSomething);

  engine::RoutineHandle _routine;
  bool _isMoveActive = false;
  engine::Ref<Rope::RopeHead> _activeRopeHead;
  bool _warnedNoCamera = false;
};

}  // namespace Project::Scripts::System

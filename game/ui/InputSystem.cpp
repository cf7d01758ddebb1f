#include "game/ui/InputSystem.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/ProjectSettings.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "framework/signals/SignalBus.h"
#include "game/rope/RopeHead.h"
#include "game/system/LevelSignals.h"

#include <cmath>

namespace Project::Scripts::System {

const engine::content::FieldTable& InputSystem::Fields() {
  using engine::content::Field;
  static const auto table = engine::content::FieldTable::Of<InputSystem>(
      &InjectedMono::Fields(), {
                                   HELI_FIELD(InputSystem, _isMoveActive),
                                   HELI_FIELD(InputSystem, _activeRopeHead),
                               });
  return table;
}

void InputSystem::OnSyncStart() {
  if (!SignalBus) return;
  SignalBus->Sub<OnStartLevel>(this, [this](OnStartLevel) { _routine = StartRoutine(ReadInput()); });
  SignalBus->Sub<OnClickFlyButton>(this, [this](OnClickFlyButton) { StopRoutine(_routine); });
}

Rope::RopeHead* InputSystem::Pick(const engine::Vector2& screen, bool& hitSomething) {
  hitSomething = false;
  engine::Camera* camera = engine::Camera::main();
  if (!camera) {
    if (!_warnedNoCamera)
      engine::log::warning("{}: InputSystem: the scene has no main camera; rope heads cannot be picked",
                           gameObject().path());
    _warnedNoCamera = true;
    return nullptr;
  }
  const engine::Ray ray = camera->ScreenPointToRay(screen);
  if (!std::isfinite(ray.direction.x) || !std::isfinite(ray.direction.y) || !std::isfinite(ray.direction.z))
    return nullptr;
  const int mask = engine::LayerMask::GetMask({kRopeHeadLayer});
  engine::RaycastHit hit;
  if (mask == 0 || !engine::Physics::SphereCast(ray, kPickRadius, hit, kPickDistance, mask)) return nullptr;
  hitSomething = true;
  return hit.collider ? hit.collider->gameObject().GetComponent<Rope::RopeHead>() : nullptr;
}

engine::Routine InputSystem::ReadInput() {
  for (;;) {
    bool handled = false;
    const bool down = engine::Input::GetMouseButtonDown(0), up = engine::Input::GetMouseButtonUp(0);
    const bool held = engine::Input::GetMouseButton(0);
    // The pointer's point is read here once a frame, and the head is handed it.
    const glm::vec3 point = engine::Input::mousePosition();
    // A long frame can hold a release and the next press (held at its end): the release drops
    // the head it carried before the press is looked at.
    if (down && up && held && _isMoveActive) {
      if (Rope::RopeHead* head = _activeRopeHead.get()) head->EndMove();
      _activeRopeHead = {};
      _isMoveActive = false;
    }
    if (down) {
      // Picked where the finger went down, though it may have moved on within the frame.
      const glm::vec3 p = engine::Input::mousePressPosition();
      bool hitSomething = false;
      if (Rope::RopeHead* head = Pick(engine::Vector2(p.x, p.y), hitSomething)) {
        _activeRopeHead = engine::Ref<Rope::RopeHead>(head);
        head->StartMove();
        _isMoveActive = true;
        // A press and its release in the same frame (not held at its end): picked and dropped.
        if (up && !held) {
          _activeRopeHead = {};
          _isMoveActive = false;
          head->EndMove();
        }
      }
      handled = hitSomething;
    }
    if (!handled) {
      if (_isMoveActive && !_activeRopeHead) {
        // The head died mid-drag: nothing is left to drop.
        _isMoveActive = false;
      } else if (up && _isMoveActive) {
        Rope::RopeHead* head = _activeRopeHead.get();
        _activeRopeHead = {};
        _isMoveActive = false;
        head->EndMove();
      } else if (held && _isMoveActive) {
        _activeRopeHead->MoveToward(engine::Vector2(point.x, point.y));
      }
    }
    co_await engine::WaitFrame{};
  }
}

}  // namespace Project::Scripts::System

#include "game/ui/InputSystem.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/ProjectSettings.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "framework/signals/SignalBus.h"
#include "framework/ui/StartMenu.h"
#include "game/rope/RopeHandler.h"  // before RopeHead.h, whose inline setter needs the whole class
#include "game/rope/RopeHead.h"

#include <cmath>

namespace Project::Scripts::System {

using OnStartLevel = Template::Scripts::UI::StartMenu::StartMenu::OnStartLevel;

const engine::content::FieldTable& InputSystem::Fields() {
  using engine::content::Field;
  static const auto table = engine::content::FieldTable::Of<InputSystem>(
      &InjectedMono::Fields(), {
                                   Field("_isMoveActive", &InputSystem::_isMoveActive),
                                   Field("_activeRopeHead", &InputSystem::_activeRopeHead),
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
    if (engine::Input::GetMouseButtonDown(0)) {
      const glm::vec3 p = engine::Input::mousePosition();
      bool hitSomething = false;
      if (Rope::RopeHead* head = Pick(engine::Vector2(p.x, p.y), hitSomething)) {
        _activeRopeHead = engine::Ref<Rope::RopeHead>(head);
        head->StartMove();
        _isMoveActive = true;
      }
      handled = hitSomething;
    }
    if (!handled) {
      if (_isMoveActive && !_activeRopeHead) {
        // The head died mid-drag: nothing is left to drop.
        _isMoveActive = false;
      } else if (engine::Input::GetMouseButtonUp(0) && _isMoveActive) {
        Rope::RopeHead* head = _activeRopeHead.get();
        _activeRopeHead = {};
        _isMoveActive = false;
        head->EndMove();
      } else if (engine::Input::GetMouseButton(0) && _isMoveActive) {
        _activeRopeHead->Move();
      }
    }
    co_await engine::WaitFrame{};
  }
}

}  // namespace Project::Scripts::System

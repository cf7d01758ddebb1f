#include "framework/utils/BasicCameraController.h"

#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "framework/utils/InputNormalized.h"

namespace Template::Scripts::Utils {

const engine::content::FieldTable& BasicCameraController::Fields() {
  using engine::content::Field;
  static const auto table =
      engine::content::FieldTable::Of<BasicCameraController>({HELI_FIELD(BasicCameraController, Speed)});
  return table;
}

void BasicCameraController::Start() {
  _tr = &transform();
  _previousPos = InputNormalized::GetMousePos();
}

void BasicCameraController::Update() {
  if (engine::Input::GetMouseButtonDown(0)) _previousPos = InputNormalized::GetMousePos();
  if (!engine::Input::GetMouseButton(0) || !_tr) return;
  const engine::Vector2 p = InputNormalized::GetMousePos();
  const engine::Vector2 d = p - _previousPos;
  engine::Vector3 v = -(d.x * _tr->right()) - (d.y * _tr->up());
  v.y = 0;
  v = engine::math::Normalized(v);
  _tr->SetPosition(_tr->position() + v * engine::Time::deltaTime() * Speed);
  _previousPos = p;
}

}  // namespace Template::Scripts::Utils

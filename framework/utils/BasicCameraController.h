#pragma once
// A pan camera driven by dragging with the primary pointer: while the button is held and the
// pointer moves, the camera slides in the horizontal plane opposite to the drag at the constant
// speed Speed (units per second); the length of the drag does not change the speed.
#include "engine/content/FieldTable.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/core/Transform.h"

namespace Template::Scripts::Utils {

class BasicCameraController : public engine::Behaviour {
 public:
  static const engine::content::FieldTable& Fields();

  float Speed = 1;

 protected:
  void Start() override;
  void Update() override;

 private:
  engine::Ref<engine::Transform> _tr;
  engine::Vector2 _previousPos{0.f};
};

}  // namespace Template::Scripts::Utils

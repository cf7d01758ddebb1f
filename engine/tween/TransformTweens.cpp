/*
 * Builds tweens that move, rotate or scale a transform and returns their handles. Whole vectors
 * and rotations go to the tween system of the transform's own world as transform kinds, while a
 * single axis goes through a getter and a setter. The calls only register a tween; values are
 * written later, by the system's frame pass.
 */
#include "engine/tween/TransformTweens.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/tween/Tweens.h"
#include "engine/tween/TweenSystem.h"

namespace engine::tween {

namespace {

Tween Make(Kind kind, Transform& t, const Vector3& end, float duration, RotateMode mode = RotateMode::Shortest) {
  // Of() installs the system if the world has none yet, so callers need no setup.
  return TweenSystem::Of(t.gameObject().world()).MakeTransform(kind, t, end, duration, mode);
}

// One axis of the world position through the generic value tween.
Tween MoveAxis(Transform& transform, int axis, float end, float duration) {
  // The lambdas hold a plain pointer; the Ref given as target ends the tween before either could
  // run on a destroyed transform.
  Transform* t = &transform;
  return To(
      Ref<Object>(static_cast<Object*>(t)), [t, axis] { return t->position()[axis]; },
      [t, axis](float v) {
        // Reads the position afresh for each write, so the other two axes keep what other code
        // gave them and a MoveX can run beside a MoveY.
        Vector3 p = t->position();
        p[axis] = v;
        t->SetPosition(p);
      },
      end, duration);
}

}  // namespace

Tween Move(Transform& transform, const Vector3& end, float duration) {
  return Make(Kind::Position, transform, end, duration);
}
Tween MoveLocal(Transform& transform, const Vector3& end, float duration) {
  return Make(Kind::LocalPosition, transform, end, duration);
}
Tween MoveX(Transform& transform, float end, float duration) { return MoveAxis(transform, 0, end, duration); }
Tween MoveY(Transform& transform, float end, float duration) { return MoveAxis(transform, 1, end, duration); }
Tween MoveZ(Transform& transform, float end, float duration) { return MoveAxis(transform, 2, end, duration); }
Tween Rotate(Transform& transform, const Vector3& endEuler, float duration, RotateMode mode) {
  return Make(Kind::Rotation, transform, endEuler, duration, mode);
}
Tween RotateLocal(Transform& transform, const Vector3& endEuler, float duration, RotateMode mode) {
  return Make(Kind::LocalRotation, transform, endEuler, duration, mode);
}
Tween Scale(Transform& transform, const Vector3& end, float duration) {
  return Make(Kind::LocalScale, transform, end, duration);
}
Tween Scale(Transform& transform, float end, float duration) {
  // One number for all three axes: 2 becomes (2, 2, 2).
  return Make(Kind::LocalScale, transform, Vector3(end), duration);
}

}  // namespace engine::tween

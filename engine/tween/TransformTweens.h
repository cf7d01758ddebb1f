#pragma once
// Tweens of a transform: world or local position, world or local rotation (Euler angles, along the
// shortest way or the full way), local scale. The transform is the target: destroying its object
// ends the tween silently.
//
//   tween::Move(head, connector.position(), 0.1f);
//   tween::Rotate(head, connector.eulerAngles(), 0.1f);              // the shortest way
//   tween::Scale(cursor, Vector3(0.f), 0.3f).OnComplete(*this, [this] { … });
#include "engine/core/Math.h"
#include "engine/tween/Tween.h"

namespace engine {
class Transform;
}

namespace engine::tween {

Tween Move(Transform& transform, const Vector3& end, float duration);
Tween MoveLocal(Transform& transform, const Vector3& end, float duration);
// Only the x, y or z of the world position.
Tween MoveX(Transform& transform, float end, float duration);
Tween MoveY(Transform& transform, float end, float duration);
Tween MoveZ(Transform& transform, float end, float duration);
Tween Rotate(Transform& transform, const Vector3& endEuler, float duration, RotateMode mode = RotateMode::Shortest);
Tween RotateLocal(Transform& transform, const Vector3& endEuler, float duration,
                  RotateMode mode = RotateMode::Shortest);
// Local scale.
Tween Scale(Transform& transform, const Vector3& end, float duration);
Tween Scale(Transform& transform, float end, float duration);

}  // namespace engine::tween

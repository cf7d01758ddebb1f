#pragma once
// Tweens of any value through a getter and a setter, the one form every shortcut reduces to:
//
//   tween::To(image, [img] { return img->color().a; }, [img](float a) { img->SetAlpha(a); }, 0.2f, 0.4f);
//
// float, Vector2, Vector3 and Color values. The target is the object the value belongs to: once it
// is destroyed the tween ends silently (neither the getter nor the setter is called again). The
// getter is read when the tween starts, after its delay. The tween joins the target's world (a
// component's or game object's), else the current world.
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/tween/Sequence.h"
#include "engine/tween/Tween.h"

#include <functional>

namespace engine {
class World;
}

namespace engine::tween {

Tween To(Ref<Object> target, std::function<float()> getter, std::function<void(float)> setter, float end,
         float duration);
Tween To(Ref<Object> target, std::function<Vector2()> getter, std::function<void(const Vector2&)> setter,
         const Vector2& end, float duration);
Tween To(Ref<Object> target, std::function<Vector3()> getter, std::function<void(const Vector3&)> setter,
         const Vector3& end, float duration);
Tween To(Ref<Object> target, std::function<Color()> getter, std::function<void(const Color&)> setter,
         const Color& end, float duration);

// A float from `from` to `to`, handed to `setter` every frame (no getter).
Tween Float(Ref<Object> target, float from, float to, float duration, std::function<void(float)> setter);

// Kills every running tween whose target is `target` (not those inside sequences); returns how many.
int Kill(const Object& target, bool complete = false);

// The world a tween of `target` joins.
World& WorldOf(const Object* target);

}  // namespace engine::tween

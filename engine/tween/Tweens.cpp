#include "engine/tween/Tweens.h"

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/tween/TweenSystem.h"

namespace engine::tween {

World& WorldOf(const Object* target) {
  if (auto* c = dynamic_cast<const Component*>(target)) return c->gameObject().world();
  if (auto* g = dynamic_cast<const GameObject*>(target)) return g->world();
  return World::current();
}

namespace {

Tween Make(Ref<Object> target, ValueType type, std::function<Vector4()> get, std::function<void(const Vector4&)> set,
           const Vector4& end, float duration) {
  World& world = WorldOf(target.get());
  return TweenSystem::Of(world).MakeValue(std::move(target), type, std::move(get), std::move(set), end, duration);
}

}  // namespace

Tween To(Ref<Object> target, std::function<float()> getter, std::function<void(float)> setter, float end,
         float duration) {
  World& world = WorldOf(target.get());
  return TweenSystem::Of(world).MakeFloat(std::move(target), std::move(getter), std::move(setter), end, duration);
}

Tween To(Ref<Object> target, std::function<Vector2()> getter, std::function<void(const Vector2&)> setter,
         const Vector2& end, float duration) {
  return Make(
      std::move(target), ValueType::Vector2,
      [g = std::move(getter)] { return Vector4(g ? g() : Vector2(0.f), 0.f, 0.f); },
      [s = std::move(setter)](const Vector4& v) {
        if (s) s(Vector2(v));
      },
      Vector4(end, 0.f, 0.f), duration);
}

Tween To(Ref<Object> target, std::function<Vector3()> getter, std::function<void(const Vector3&)> setter,
         const Vector3& end, float duration) {
  return Make(
      std::move(target), ValueType::Vector3, [g = std::move(getter)] { return Vector4(g ? g() : Vector3(0.f), 0.f); },
      [s = std::move(setter)](const Vector4& v) {
        if (s) s(Vector3(v));
      },
      Vector4(end, 0.f), duration);
}

Tween To(Ref<Object> target, std::function<Color()> getter, std::function<void(const Color&)> setter,
         const Color& end, float duration) {
  return Make(
      std::move(target), ValueType::Color, [g = std::move(getter)] { return g ? g().vec() : Vector4(0.f); },
      [s = std::move(setter)](const Vector4& v) {
        if (s) s(Color(v.x, v.y, v.z, v.w));
      },
      end.vec(), duration);
}

Tween Float(Ref<Object> target, float from, float to, float duration, std::function<void(float)> setter) {
  return To(std::move(target), [from] { return from; }, std::move(setter), to, duration);
}

int Kill(const Object& target, bool complete) {
  World& world = WorldOf(&target);
  TweenSystem* system = TweenSystem::Find(world);
  return system ? system->KillTweensOf(target, complete) : 0;
}

}  // namespace engine::tween

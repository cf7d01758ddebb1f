#include "engine/physics/PhysicsMaterial.h"

#include <algorithm>
#include <memory>

namespace engine {

const content::FieldTable& PhysicsMaterial::Fields() {
  using namespace content;
  static const auto table = FieldTable::Of<PhysicsMaterial>({
      Property("dynamicFriction", &PhysicsMaterial::dynamicFriction, &PhysicsMaterial::SetDynamicFriction),
      Property("staticFriction", &PhysicsMaterial::staticFriction, &PhysicsMaterial::SetStaticFriction),
      Property("bounciness", &PhysicsMaterial::bounciness, &PhysicsMaterial::SetBounciness),
      Property("frictionCombine", &PhysicsMaterial::frictionCombine, &PhysicsMaterial::SetFrictionCombine),
      Property("bounceCombine", &PhysicsMaterial::bounceCombine, &PhysicsMaterial::SetBounceCombine),
  });
  return table;
}

const PhysicsMaterial& PhysicsMaterial::Default() {
  static const std::unique_ptr<PhysicsMaterial> material = [] {
    auto m = std::make_unique<PhysicsMaterial>();
    m->SetName("Default");
    return m;
  }();
  return *material;
}

float PhysicsMaterial::Combine(float a, PhysicsMaterialCombine modeA, float b, PhysicsMaterialCombine modeB) {
  switch (std::max(modeA, modeB)) {
    case PhysicsMaterialCombine::Average: return 0.5f * (a + b);
    case PhysicsMaterialCombine::Minimum: return std::min(a, b);
    case PhysicsMaterialCombine::Multiply: return a * b;
    case PhysicsMaterialCombine::Maximum: return std::max(a, b);
  }
  return 0.5f * (a + b);
}

}  // namespace engine

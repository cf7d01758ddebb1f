#pragma once
// A surface description for colliders: friction and bounciness, and how two surfaces' values
// combine at a contact. An asset ({ "type": "engine::PhysicsMaterial", "fields": { … } }) shared by
// every collider that names it; changes made at run time apply from the next contact on.
//
// Combining: of the two colliders' combine modes the stronger one wins (Average < Minimum <
// Multiply < Maximum). Static friction is used while the surfaces barely slide against each other
// (below 5 cm/s at the contact), dynamic friction above that.
#include "engine/content/Asset.h"
#include "engine/content/FieldTable.h"

#include <string>

namespace engine {

enum class PhysicsMaterialCombine { Average = 0, Minimum = 1, Multiply = 2, Maximum = 3 };

class PhysicsMaterial : public Asset {
 public:
  PhysicsMaterial() = default;
  PhysicsMaterial(float dynamicFriction, float staticFriction, float bounciness)
      : dynamicFriction_(dynamicFriction), staticFriction_(staticFriction), bounciness_(bounciness) {}
  static const content::FieldTable& Fields();

  // The material of colliders that name none: friction 0.6, bounciness 0, Average.
  static const PhysicsMaterial& Default();

  const std::string& name() const { return name_; }
  void SetName(std::string n) { name_ = std::move(n); }

  // Friction coefficients (0: ice; 1 and above: very grippy); negative values read as 0.
  float dynamicFriction() const { return dynamicFriction_; }
  void SetDynamicFriction(float f) { dynamicFriction_ = f < 0.f ? 0.f : f; }
  float staticFriction() const { return staticFriction_; }
  void SetStaticFriction(float f) { staticFriction_ = f < 0.f ? 0.f : f; }
  // 0: no bounce, 1: no energy lost; clamped to [0, 1].
  float bounciness() const { return bounciness_; }
  void SetBounciness(float b) { bounciness_ = b < 0.f ? 0.f : (b > 1.f ? 1.f : b); }
  PhysicsMaterialCombine frictionCombine() const { return frictionCombine_; }
  void SetFrictionCombine(PhysicsMaterialCombine c) { frictionCombine_ = c; }
  PhysicsMaterialCombine bounceCombine() const { return bounceCombine_; }
  void SetBounceCombine(PhysicsMaterialCombine c) { bounceCombine_ = c; }

  // The value two surfaces get at a contact: the stronger mode of the two applied to a and b.
  static float Combine(float a, PhysicsMaterialCombine modeA, float b, PhysicsMaterialCombine modeB);

 private:
  std::string name_;
  float dynamicFriction_ = 0.6f;
  float staticFriction_ = 0.6f;
  float bounciness_ = 0.f;
  PhysicsMaterialCombine frictionCombine_ = PhysicsMaterialCombine::Average;
  PhysicsMaterialCombine bounceCombine_ = PhysicsMaterialCombine::Average;
};

}  // namespace engine

template <>
struct engine::content::EnumNames<engine::PhysicsMaterialCombine> {
  static constexpr EnumName<engine::PhysicsMaterialCombine> values[] = {
      {engine::PhysicsMaterialCombine::Average, "Average"},
      {engine::PhysicsMaterialCombine::Minimum, "Minimum"},
      {engine::PhysicsMaterialCombine::Multiply, "Multiply"},
      {engine::PhysicsMaterialCombine::Maximum, "Maximum"},
  };
};

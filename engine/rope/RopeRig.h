#pragma once
// The rope rig's driver (content/scenes/dev/rope-rig.json): a development behaviour that does to
// the rig what the game does in a level, so the rope package can be seen and tested without the
// game. In order:
//   1. MovingHeads — each head (a kinematic body at a rope's end) moves onto its connector at
//      `headSpeed` units per second; heads without a connector stay where they hang;
//   2. Tightening — each attached rope's rest length shrinks at `shortenSpeed` units per second
//      through its cursor until current ÷ rest ≥ `attachStrain`;
//   3. Climbing — the stretcher becomes dynamic (`flightMass`, `flightDrag`, `flightAngularDrag`),
//      the attached ropes' head attachments are retargeted to the stretcher as dynamic ones, and the
//      helicopter climbs at `climbSpeed` for `climbSeconds`;
//   4. Done — the helicopter hovers.
// Once per second of game time (with `report` on) it logs the stretcher's height, each rope's
// strain and the ragdoll's height.
//
// Lists are matched by index: ropes[i] has cursors[i], headAttachments[i] (the attachment holding
// the rope's head end) and heads[i]; connectors[i] is where head i goes (fewer connectors than
// heads: the remaining ropes stay on their heads).
#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"

#include <vector>

namespace engine::content {
class FieldTable;
}

namespace engine {
class ParticleAttachment;
class Rigidbody;
class Rope;
class RopeCursor;
}  // namespace engine

namespace engine::rope {

class RopeRig : public Behaviour {
 public:
  static const content::FieldTable& Fields();

  enum class Phase { MovingHeads, Tightening, Climbing, Done };
  Phase phase() const { return phase_; }
  // Game time since the climb began (0 before it).
  float climbTime() const { return climbTime_; }

  // Scene set-up (content fields of the same names).
  Ref<Transform> helicopter;
  Ref<Rigidbody> stretcher;
  std::vector<Ref<Rope>> ropes;
  std::vector<Ref<RopeCursor>> cursors;
  std::vector<Ref<ParticleAttachment>> headAttachments;
  std::vector<Ref<Transform>> heads;
  std::vector<Ref<Transform>> connectors;
  Ref<Transform> ragdoll;  // the body whose height is reported (optional)
  float headSpeed = 4.f;
  float shortenSpeed = 10.f;
  float attachStrain = 1.3f;
  float climbSpeed = 8.f;
  float climbSeconds = 12.f;
  float flightMass = 100.f;
  float flightDrag = 1.f;
  float flightAngularDrag = 2.f;
  bool report = true;

  // The rope i's strain (1 when the rope is missing).
  float Strain(size_t i) const;
  // How many ropes the rig attaches (the connectors that have a head).
  size_t attachedCount() const;

 protected:
  void Update() override;

 private:
  void MoveHeads(float dt);
  void Tighten(float dt);
  void BeginClimb();
  void Report();

  Phase phase_ = Phase::MovingHeads;
  float climbTime_ = 0.f;
  float nextReport_ = 0.f;
};

}  // namespace engine::rope

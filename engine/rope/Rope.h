#pragma once
// A simulated rope: a chain of particles, laid out on the straight line between two local points of
// its object (`start`, `end`) when it wakes, then moved only by the rope solver (gravity, its own
// stretch, its attachments). The object's transform does not carry the particles afterwards; tie
// the rope to things with ParticleAttachment and change its length with RopeCursor.
//
// Content fields (defaults in brackets):
//   resolution        [0.25]  target distance between neighbouring particles, in units
//   thickness         [0.05]  diameter of the rendered tube
//   mass              [1]     mass of the rope at its authored length (start to end); every particle
//                             keeps its share, so rope paid out at a cursor brings its own mass
//   stretchCompliance [0.0002] strain per unit of tension: under a pull T each piece of rope is
//                             (1 + stretchCompliance·T) times its rest length
//   stretchDamping    [500]   internal damping: the pull grows by stretchDamping × the rate of
//                             strain (per second), so a load bouncing on the rope settles; the
//                             bounce's time constant is about stretchDamping × stretchCompliance
//   damping           [0.1]   velocity damping of the particles, per second
//   start, end        [0,0,0], [0,−1,0]  local points of the rope's object
//
// Lengths: the rest length is the sum of the segments' rest lengths (what a cursor changes); the
// current length is the length of the simulated shape; strain is current ÷ rest (1 at rest length,
// above 1 stretched, below 1 slack and sagging).
//
// A rope that cannot have two distinct particles (start and end closer than 0.01, a resolution that
// is not a positive number) logs an error naming its object and is left out of the simulation.
#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/rope/RopeSolver.h"

#include <cstdint>
#include <vector>

namespace engine::content {
class FieldTable;
}
namespace engine::rope {
class RopeSystem;
}

namespace engine {

class ParticleAttachment;

class Rope : public Behaviour {
 public:
  Rope();
  ~Rope() override;
  static const content::FieldTable& Fields();

  // Shortest rest length a rope can have; longer requests are limited only by kMaxParticles.
  static constexpr float kMinRestLength = 0.01f;
  static constexpr int kMaxParticles = 4096;

  // --- content fields ---
  float resolution() const { return resolution_; }
  // Spacing of particles added from now on (and of the next Rebuild). Refused when not positive.
  void SetResolution(float r);
  float thickness() const { return thickness_; }
  void SetThickness(float t);
  float mass() const { return mass_; }
  // The mass of the authored length; every particle gets its share anew. Refused when not positive.
  void SetMass(float m);
  float stretchCompliance() const { return stretchCompliance_; }
  void SetStretchCompliance(float c);
  float stretchDamping() const { return stretchDamping_; }
  void SetStretchDamping(float d);
  float damping() const { return damping_; }
  void SetDamping(float d);
  const Vector3& start() const { return start_; }
  void SetStart(const Vector3& p) { start_ = p; }
  const Vector3& end() const { return end_; }
  void SetEnd(const Vector3& p) { end_ = p; }

  // --- lengths ---
  float restLength() const;
  // Length of the simulated shape: the sum of the distances between neighbouring particles.
  float CalculateLength() const;
  // CalculateLength() ÷ restLength(); 1 for a rope that is not simulated.
  float strain() const;

  // --- particles (world space) ---
  // False for a rope that could not be built (see the header comment) or has not woken yet.
  bool isValid() const { return valid_; }
  int particleCount() const { return chain_.count(); }
  // Positions for rendering the rope as a tube of diameter thickness().
  const std::vector<Vector3>& particlePositions() const { return chain_.x; }
  Vector3 particlePosition(int i) const;
  Vector3 particleVelocity(int i) const;
  // Lays the particles out again on the line from start to end (the object's current pose), at rest,
  // with the authored length; attachments bind again at the next step.
  void Rebuild();

  // --- engine-internal: the solver's view, the cursor's edits ---
  rope::Chain& chain() { return chain_; }
  const rope::Chain& chain() const { return chain_; }
  // Grows whenever particles are added or removed (cursors and attachments re-resolve indices).
  std::uint64_t topologyVersion() const { return topology_; }
  // Sets the rest length by adding or removing rope in the segment next to particle `cursor`, on the
  // side of `towardEnd`; updates `cursor` when particles are inserted before it. See RopeCursor.
  void ChangeLengthAt(int& cursor, bool towardEnd, float newRestLength);
  // Attachments of this rope that are enabled, in the order they were enabled.
  const std::vector<ParticleAttachment*>& attachments() const { return attachments_; }
  void AddAttachment(ParticleAttachment& a);
  void RemoveAttachment(ParticleAttachment& a);
  // After a non-finite state: reports once and lays the rope out again between its ends.
  void RecoverFromNonFinite();

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  void Build();
  void UpdateParticleMass();
  void Touch() { ++topology_; }

  float resolution_ = 0.25f;
  float thickness_ = 0.05f;
  float mass_ = 1.f;
  float stretchCompliance_ = 0.0002f;
  float stretchDamping_ = 500.f;
  float damping_ = 0.1f;
  Vector3 start_{0.f, 0.f, 0.f};
  Vector3 end_{0.f, -1.f, 0.f};

  rope::Chain chain_;
  bool valid_ = false;
  bool built_ = false;
  bool reportedNonFinite_ = false;
  int authoredParticles_ = 2;  // particle count at the authored length: mass_ is spread over these
  std::uint64_t topology_ = 1;
  std::vector<ParticleAttachment*> attachments_;
  rope::RopeSystem* system_ = nullptr;
};

}  // namespace engine

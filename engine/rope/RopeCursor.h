#pragma once
// Where a rope gets longer or shorter. The cursor sits on a particle of its rope (cursorMu 0 is the
// first particle, 1 the last, in between the nearest one); ChangeLength sets the rope's rest length
// by growing or shrinking the segment on the `direction` side of that particle (true: toward the
// rope's end, false: toward its start). When that segment grows past 1.5 × resolution a particle is
// inserted in it, on its current line, so that the rope beyond keeps the spacing; when it shrinks
// below half the resolution, the particle beyond it is absorbed. The particles that stay never move
// in ChangeLength itself: the solver then pulls or lets go, smoothly. The rope's two end particles
// are never removed.
//
// Requested lengths are clamped to Rope::kMinRestLength and above; NaN or infinite requests are
// refused with a warning naming the object.
//
// Content fields: rope [the Rope on this object or above], cursorMu [0], direction [true].
#include "engine/core/Behaviour.h"

#include <cstdint>

namespace engine::content {
class FieldTable;
}

namespace engine {

class Rope;

class RopeCursor : public Behaviour {
 public:
  static const content::FieldTable& Fields();

  // The rope named in content, else the first Rope on this object or its parents.
  Rope* rope() const;
  void SetRope(Rope* rope);
  float cursorMu() const { return cursorMu_; }
  // Clamped to 0..1; the cursor moves to the particle nearest that place.
  void SetCursorMu(float mu);
  bool direction() const { return direction_; }
  void SetDirection(bool towardEnd) { direction_ = towardEnd; }

  // Sets the rope's rest length to newRestLength (see the header comment).
  void ChangeLength(float newRestLength);
  // The particle the cursor sits on now (-1 without a valid rope).
  int cursorParticle() const;

 private:
  int Resolve(Rope& rope) const;

  Ref<Rope> rope_;
  float cursorMu_ = 0.f;
  bool direction_ = true;
  mutable int particle_ = -1;
  mutable std::uint64_t topology_ = 0;
  mutable const Rope* resolvedFor_ = nullptr;
  bool warnedNoRope_ = false;
};

}  // namespace engine

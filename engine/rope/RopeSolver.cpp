#include "engine/rope/RopeSolver.h"

#include <algorithm>
#include <cmath>

namespace engine::rope {

namespace {

Quaternion Turned(const Quaternion& q, const Vector3& angle) {
  Quaternion dq(0.f, angle.x, angle.y, angle.z);
  Quaternion r = q + 0.5f * (dq * q);
  return glm::normalize(r);
}

bool Finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

enum : std::uint8_t { kFree = 0, kPinned = 1, kBound = 2 };

// Displacement of particle p under positional impulse `p` (inlined: every row of every pass asks).
[[gnu::always_inline]] inline Vector3 Mobility(const Chain& c, const std::vector<Anchor>& anchors, int particle, const Vector3& p) {
  switch (c.scratch.kind[static_cast<size_t>(particle)]) {
    case kFree: {
      const size_t i = static_cast<size_t>(particle);
      return c.scratch.stiff[i] ? c.scratch.mobility[i] * p : c.particleInvMass * p;
    }
    case kPinned:
      return Vector3(0.f);
    default: {
      const Anchor& a = anchors[static_cast<size_t>(c.scratch.anchor[static_cast<size_t>(particle)])];
      return a.body->Mobility(a.body->Arm(a.arm0), p);
    }
  }
}

// ---- the phases of one substep of one chain

// Once per fixed step: sizes the working memory (no allocation once the chain's size is steady)
// and marks each particle free, pinned or bound to a body, which holds for the whole step (the
// anchors and the bodies' mobility do not change within it).
// Room for n and as many again, so that a rope which lengthens by a few particles does not
// reallocate its lists (assign, unlike a growing resize, would allocate exactly n each time).
template <class Vec>
void Room(Vec& v, size_t n) {
  if (v.capacity() < n) v.reserve(std::max<size_t>(2 * n, 64));
}

void BeginStep(ChainStep& cs) {
  Chain& c = *cs.chain;
  auto& sc = c.scratch;
  const size_t un = static_cast<size_t>(c.count()), um = static_cast<size_t>(c.segments());
  Room(sc.prev, un), Room(sc.kind, un), Room(sc.anchor, un), Room(sc.mobility, un), Room(sc.stiff, un);
  Room(sc.n, um), Room(sc.C, um), Room(sc.diag, um), Room(sc.off, um), Room(sc.lambda, um);
  Room(sc.cprime, um), Room(sc.active, um), Room(sc.rate, um), Room(c.tension, um);
  sc.prev.resize(un);
  sc.kind.assign(un, kFree);
  sc.anchor.assign(un, -1);
  for (size_t k = 0; k < cs.anchors.size(); ++k) {
    const Anchor& a = cs.anchors[k];
    if (a.particle < 0 || a.particle >= c.count()) continue;
    const size_t p = static_cast<size_t>(a.particle);
    sc.anchor[p] = static_cast<int>(k);
    sc.kind[p] = a.kind == Anchor::Kind::Body && a.body && a.body->movable() ? kBound : kPinned;
  }
  sc.n.resize(um);
  sc.C.resize(um);
  sc.diag.resize(um);
  sc.off.resize(um);
  sc.lambda.resize(um);
  sc.cprime.resize(um);
  sc.active.resize(um);
  sc.mobility.resize(un);
  sc.rate.resize(um);
  sc.stiff.resize(un);
  if (c.tension.size() != um) c.tension.assign(um, 0.f);
}

// Keeps the positions at the substep's start.
void BeginSubstep(Chain& c) { std::copy(c.x.begin(), c.x.end(), c.scratch.prev.begin()); }

// Every particle moves on under gravity and damping.
void PredictParticles(Chain& c, float h, const Vector3& gravity) {
  const float keep = std::max(0.f, 1.f - c.damping * h);
  for (size_t i = 0; i < c.x.size(); ++i) {
    c.v[i] = (c.v[i] + gravity * h) * keep;
    c.x[i] += c.v[i] * h;
  }
}

// Anchored particles sit where their anchor is: on their pin's path at `t` (the fraction of the
// fixed step reached at the substep's end), or on their body point.
void PlaceAnchoredParticles(ChainStep& cs, float t) {
  Chain& c = *cs.chain;
  const int n = c.count();
  for (const Anchor& a : cs.anchors) {
    if (a.particle < 0 || a.particle >= n) continue;
    const size_t p = static_cast<size_t>(a.particle);
    c.x[p] = a.kind == Anchor::Kind::Body && a.body ? a.body->Point(a.arm0) : math::LerpUnclamped(a.from, a.to, t);
  }
}

// Stretch constraints, tension only: C = |x[i+1] − x[i]| − rest[i], measured on the prediction.
// The pull acts along the segment as it was at the substep's start. Along the predicted direction
// instead, the pull would also undo the sideways part of the prediction (gravity moves a swinging
// load out of its circle, and a pull toward the predicted line shortens its arc): a pendulum would
// lose about 2π·ω·h of its amplitude per period. A segment that turned far within the substep
// pulls along its prediction.
void MeasureSegments(Chain& c) {
  auto& sc = c.scratch;
  for (size_t i = 0; i < c.rest.size(); ++i) {
    Vector3 d = c.x[i + 1] - c.x[i];
    float len = glm::length(d);
    sc.C[i] = len - c.rest[i];
    sc.n[i] = len > 1e-9f ? d / len : Vector3(0.f);
    sc.active[i] = len > 1e-9f;
    const Vector3 d0 = sc.prev[i + 1] - sc.prev[i];
    const float len0 = glm::length(d0);
    if (len > 1e-9f && len0 > 1e-9f && glm::dot(d0 / len0, sc.n[i]) > 0.99f) sc.n[i] = d0 / len0;
  }
}

// Geometric stiffness: a taut rope resists being moved across itself in proportion to its tension.
// The linearised solve alone treats that sideways stiffness explicitly, which sets a tension limit
// per substep (beyond it the rope jitters or blows up); giving each free particle the sideways
// inertia of its segments' tension keeps any tension stable. The bound used is the diagonal plus
// the neighbours' coupling (Gershgorin), twice the diagonal: the zig-zag mode needs it. The tension
// is the guess (the last substep's, raised to this substep's when the solve finds it higher).
void SoftenAcross(Chain& c) {
  auto& sc = c.scratch;
  const size_t un = static_cast<size_t>(c.count()), um = static_cast<size_t>(c.segments());
  const float w = c.particleInvMass;
  for (size_t p = 0; p < un; ++p) {
    const bool left = p > 0 && sc.guess[p - 1] > 0.f, right = p < um && sc.guess[p] > 0.f;
    sc.stiff[p] = left || right;
    if (!sc.stiff[p]) continue;
    auto k = [&](size_t seg) { return 2.f * sc.guess[seg] / std::max(sc.C[seg] + c.rest[seg], 1e-6f); };
    const float kl = left ? k(p - 1) : 0.f, kr = right ? k(p) : 0.f;
    const Vector3 nl = left ? sc.n[p - 1] : sc.n[p], nr = right ? sc.n[p] : sc.n[p - 1];
    if (glm::dot(nl, nr) > 0.995f) {
      // (Nearly) straight through the particle: stiff across the one direction, free along it.
      const Vector3 a = glm::normalize(nl + nr);
      const float soft = 1.f / (1.f + w * (kl + kr));
      sc.mobility[p] = w * (soft * glm::mat3(1.f) + (1.f - soft) * glm::outerProduct(a, a));
    } else {
      const glm::mat3 I(1.f);
      const glm::mat3 K = kl * (I - glm::outerProduct(nl, nl)) + kr * (I - glm::outerProduct(nr, nr));
      sc.mobility[p] = glm::inverse(glm::mat3(1.f / w) + K);
    }
  }
}

// The tridiagonal rows of ((1 + γ) J M Jᵀ + α̃) λ = −C − γ J (x − x_prev).
void BuildRows(ChainStep& cs, float gain, float invH2) {
  Chain& c = *cs.chain;
  auto& sc = c.scratch;
  const size_t um = static_cast<size_t>(c.segments());
  for (size_t i = 0; i < um; ++i) {
    const int a = static_cast<int>(i), b = a + 1;
    const Vector3& ni = sc.n[i];
    sc.diag[i] = gain * (glm::dot(ni, Mobility(c, cs.anchors, a, ni)) + glm::dot(ni, Mobility(c, cs.anchors, b, ni))) +
                 c.compliance * c.rest[i] * invH2;
    // Coupling of rows i and i + 1 through their shared particle.
    sc.cprime[i] = i + 1 < um ? -gain * glm::dot(ni, Mobility(c, cs.anchors, b, sc.n[i + 1])) : 0.f;
  }
}

// Both ends immovable and no compliance: nothing to solve.
bool Solvable(const Chain::Scratch& sc, size_t i) { return sc.n[i] != Vector3(0.f) && sc.diag[i] > 1e-12f; }

// Thomas algorithm on the active rows (inactive rows: λ = 0). The matrix is symmetric, positive
// definite and diagonally dominant, so no pivoting is needed.
void SolveRows(Chain& c, float gamma) {
  auto& sc = c.scratch;
  const size_t um = static_cast<size_t>(c.segments());
  float prevC = 0.f, prevL = 0.f;
  for (size_t i = 0; i < um; ++i) {
    const bool on = sc.active[i];
    const float diag = on ? sc.diag[i] : 1.f;
    const float lower = on && i > 0 && sc.active[i - 1] ? sc.cprime[i - 1] : 0.f;
    const float upper = on && i + 1 < um && sc.active[i + 1] ? sc.cprime[i] : 0.f;
    const float rhs = on ? -sc.C[i] - (gamma > 0.f ? gamma * sc.rate[i] : 0.f) : 0.f;
    const float denom = diag - lower * prevC;
    sc.off[i] = upper / denom;
    sc.lambda[i] = (rhs - lower * prevL) / denom;
    prevC = sc.off[i];
    prevL = sc.lambda[i];
  }
  for (size_t i = um - 1; i-- > 0;) sc.lambda[i] -= sc.off[i] * sc.lambda[i + 1];
}

// Drops rows that would push (λ > 0), takes back dropped ones that the solve leaves stretched, and
// raises the tension guess where the solve found more; true when the solve must run again.
bool UpdateActiveSet(ChainStep& cs) {
  Chain& c = *cs.chain;
  auto& sc = c.scratch;
  const size_t um = static_cast<size_t>(c.segments());
  bool changed = false;
  for (size_t i = 0; i < um; ++i) {
    if (sc.active[i]) {
      if (sc.lambda[i] > 0.f) {
        sc.active[i] = 0;
        changed = true;
      } else if (-sc.lambda[i] > 1.25f * sc.guess[i] + 1e-9f) {
        sc.guess[i] = -sc.lambda[i];  // tension rose: solve again with its sideways stiffness
        changed = true;
      }
    } else if (Solvable(sc, i)) {
      // Dropped: does the solve stretch it? C after ≈ C + n·(Δx[i+1] − Δx[i]).
      const size_t a = i, b = i + 1;
      Vector3 Pa = (a > 0 ? sc.lambda[a - 1] * sc.n[a - 1] : Vector3(0.f)) - sc.lambda[a] * sc.n[a];
      Vector3 Pb = sc.lambda[b - 1] * sc.n[b - 1] - (b < um ? sc.lambda[b] * sc.n[b] : Vector3(0.f));
      float after = sc.C[i] + glm::dot(sc.n[i], Mobility(c, cs.anchors, static_cast<int>(b), Pb) -
                                                     Mobility(c, cs.anchors, static_cast<int>(a), Pa));
      if (after > 1e-7f) {
        sc.active[i] = 1;
        changed = true;
      }
    }
  }
  return changed;
}

// Stretch (C ÷ rest) beyond which a segment is far over its rest length: see SolveStretch.
constexpr float kFarOverRest = 0.5f;

// All stretch constraints at once, tension only: start with every segment active, then a few
// passes of solve and active-set update settle which segments pull. Leaves λ and the tensions.
void SolveStretch(ChainStep& cs, float h) {
  Chain& c = *cs.chain;
  auto& sc = c.scratch;
  const size_t um = static_cast<size_t>(c.segments());
  sc.guess.assign(c.tension.begin(), c.tension.end());
  const float invH2 = 1.f / (h * h);
  // Stretch damping (XPBD with damping): the pull has an extra part proportional to the rate of
  // stretch. With α = compliance·l and β = stretchDamping / l, γ = αβ/h is the same for every
  // segment, so the system stays symmetric.
  const float gamma = c.compliance > 0.f ? c.compliance * c.stretchDamping / h : 0.f;
  if (gamma > 0.f)
    for (size_t i = 0; i < um; ++i) {
      sc.rate[i] = glm::dot(sc.n[i], (c.x[i + 1] - sc.prev[i + 1]) - (c.x[i] - sc.prev[i]));
      // A segment far over its rest (rope reeled in at the cursor faster than it follows) is not held
      // there by the damping: closing, it would carry that impossible strain's tension for about
      // stretchDamping × stretchCompliance seconds, and an end then moved across it throws the
      // particles about. Its closing is not damped; its stretching still is.
      if (sc.C[i] > kFarOverRest * c.rest[i]) sc.rate[i] = std::max(sc.rate[i], 0.f);
    }
  for (int pass = 0; pass < 6; ++pass) {
    SoftenAcross(c);
    BuildRows(cs, 1.f + gamma, invH2);
    for (size_t i = 0; i < um; ++i)
      if (!Solvable(sc, i)) sc.active[i] = 0;
    SolveRows(c, gamma);
    if (!UpdateActiveSet(cs)) break;
  }
  for (size_t i = 0; i < um; ++i) {
    if (!sc.active[i] || sc.lambda[i] > 0.f) sc.lambda[i] = 0.f;
    c.tension[i] = -sc.lambda[i];
  }
}

// Corrections Δx = M Jᵀ λ: free particles move, body-bound ones move their body (as a positional
// impulse on its proxy) and follow it; then velocities from the substep's motion.
void ApplyCorrections(ChainStep& cs, float h) {
  Chain& c = *cs.chain;
  auto& sc = c.scratch;
  const size_t un = static_cast<size_t>(c.count()), um = static_cast<size_t>(c.segments());
  for (size_t p = 0; p < un; ++p) {
    Vector3 P(0.f);
    if (p > 0) P += sc.lambda[p - 1] * sc.n[p - 1];
    if (p < um) P -= sc.lambda[p] * sc.n[p];
    switch (sc.kind[p]) {
      case kFree:
        c.x[p] += Mobility(c, cs.anchors, static_cast<int>(p), P);
        break;
      case kPinned:
        break;
      default: {
        const Anchor& a = cs.anchors[static_cast<size_t>(sc.anchor[p])];
        a.body->ApplyPositional(a.body->Arm(a.arm0), P, h);
        c.x[p] = a.body->Point(a.arm0);
      }
    }
  }
  const float invH = 1.f / h;
  for (size_t p = 0; p < un; ++p) c.v[p] = (c.x[p] - sc.prev[p]) * invH;
}

// A chain of at least two particles whose segments join them.
bool Steppable(const Chain& c) { return c.count() >= 2 && c.segments() == c.count() - 1; }

// One substep of one chain; `t` is the fraction of the fixed step reached at the substep's end.
void Substep(ChainStep& cs, float h, float t, const Vector3& gravity) {
  Chain& c = *cs.chain;
  if (!Steppable(c)) return;
  BeginSubstep(c);
  PredictParticles(c, h, gravity);
  PlaceAnchoredParticles(cs, t);
  MeasureSegments(c);
  SolveStretch(cs, h);
  ApplyCorrections(cs, h);
}

}  // namespace

// ---------------------------------------------------------------- body proxy

void BodyProxy::Begin(const Vector3& centre, const Vector3& linear, const Vector3& angular, float inverseMass,
                      const glm::mat3& inverseInertia, const Vector3& gravityAcceleration, float linearDrag,
                      float angularDragValue) {
  comStart = com = centre;
  turn = Quaternion(1, 0, 0, 0);
  velocity = velocityStart = linear;
  angularVelocity = angularVelocityStart = angular;
  invMass = inverseMass;
  invInertia = inverseInertia;
  gravity = gravityAcceleration;
  drag = linearDrag;
  angularDrag = angularDragValue;
  linearImpulse = angularImpulse = Vector3(0.f);
}

Vector3 BodyProxy::Mobility(const Vector3& arm, const Vector3& p) const {
  return p * invMass + glm::cross(invInertia * glm::cross(arm, p), arm);
}

void BodyProxy::Predict(float h) {
  if (movable()) {
    velocity = (velocity + gravity * h) * std::max(0.f, 1.f - drag * h);
    angularVelocity *= std::max(0.f, 1.f - angularDrag * h);
  }
  com += velocity * h;
  if (glm::dot(angularVelocity, angularVelocity) > 0.f) turn = Turned(turn, angularVelocity * h);
}

void BodyProxy::ApplyPositional(const Vector3& arm, const Vector3& p, float h) {
  if (!movable()) return;
  Vector3 angle = invInertia * glm::cross(arm, p);
  com += p * invMass;
  turn = Turned(turn, angle);
  velocity += p * (invMass / h);
  angularVelocity += angle / h;
  linearImpulse += p / h;
  angularImpulse += glm::cross(arm, p / h);
}

namespace {
// The rotation vector (axis × angle) of a unit quaternion.
Vector3 RotationVector(Quaternion q) {
  if (q.w < 0.f) q = -q;
  const Vector3 axis(q.x, q.y, q.z);
  const float s = glm::length(axis);
  if (s < 1e-12f) return 2.f * axis;
  return axis * (2.f * std::atan2(s, q.w) / s);
}
}  // namespace

BodyProxy::PoseError BodyProxy::MissedPose(float dt, int integratorSubsteps) const {
  PoseError out;
  if (!movable() || !(dt > 0.f)) return out;
  // A constant acceleration that changes v0 to v1 over n substeps moves the body by
  // v0·dt + (v1 − v0)·dt·(n + 1)/(2n).
  const float n = static_cast<float>(std::max(1, integratorSubsteps));
  const float late = dt * (n + 1.f) / (2.f * n);
  out.move = (com - comStart) - (velocityStart * dt + (velocity - velocityStart) * late);
  out.turn = RotationVector(turn) - (angularVelocityStart * dt + (angularVelocity - angularVelocityStart) * late);
  return out;
}

// ---------------------------------------------------------------- chain

float Chain::restLength() const {
  float sum = 0.f;
  for (float r : rest) sum += r;
  return sum;
}

float Chain::currentLength() const {
  float sum = 0.f;
  for (size_t i = 0; i + 1 < x.size(); ++i) sum += glm::length(x[i + 1] - x[i]);
  return sum;
}

void Chain::Layout(const Vector3& a, const Vector3& b, float restLength, int segmentCount) {
  segmentCount = std::max(1, segmentCount);
  const size_t n = static_cast<size_t>(segmentCount) + 1;
  Room(x, n), Room(v, n), Room(rest, n), Room(tension, n);  // a rope that lengthens keeps its lists
  x.resize(n);
  v.assign(n, Vector3(0.f));
  rest.assign(n - 1, restLength / static_cast<float>(segmentCount));
  tension.assign(n - 1, 0.f);
  for (size_t i = 0; i < n; ++i) x[i] = math::LerpUnclamped(a, b, static_cast<float>(i) / static_cast<float>(segmentCount));
}

bool Chain::finite() const {
  for (size_t i = 0; i < x.size(); ++i)
    if (!Finite(x[i]) || !Finite(v[i])) return false;
  for (float r : rest)
    if (!std::isfinite(r)) return false;
  return true;
}

int Chain::Split(int s, float nearRest) {
  const size_t us = static_cast<size_t>(s);
  const float whole = rest[us];
  const float f = whole > 0.f ? math::Clamp01(nearRest / whole) : 0.5f;
  Vector3 px = math::LerpUnclamped(x[us], x[us + 1], f);
  Vector3 pv = math::LerpUnclamped(v[us], v[us + 1], f);
  x.insert(x.begin() + s + 1, px);
  v.insert(v.begin() + s + 1, pv);
  rest[us] = nearRest;
  rest.insert(rest.begin() + s + 1, whole - nearRest);
  if (tension.size() + 1 == rest.size()) tension.insert(tension.begin() + s + 1, tension[us]);
  return s + 1;
}

void Chain::Remove(int p) {
  const size_t up = static_cast<size_t>(p);
  rest[up - 1] += rest[up];
  rest.erase(rest.begin() + p);
  if (tension.size() == rest.size() + 1) tension.erase(tension.begin() + p);
  x.erase(x.begin() + p);
  v.erase(v.begin() + p);
}

// ---------------------------------------------------------------- step

void Step(std::span<ChainStep> chains, std::span<BodyProxy* const> bodies, const StepSettings& settings) {
  const int substeps = std::max(1, settings.substeps);
  if (!(settings.dt > 0.f)) return;
  const float h = settings.dt / static_cast<float>(substeps);
  for (ChainStep& cs : chains)
    if (Steppable(*cs.chain)) BeginStep(cs);
  for (int s = 0; s < substeps; ++s) {
    const float t = static_cast<float>(s + 1) / static_cast<float>(substeps);
    for (BodyProxy* b : bodies) b->Predict(h);
    for (ChainStep& cs : chains) Substep(cs, h, t, settings.gravity);
  }
}

}  // namespace engine::rope

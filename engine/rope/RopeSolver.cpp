#include "engine/rope/RopeSolver.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#define ROPE_SOLVER_SSE 1
#else
#define ROPE_SOLVER_SSE 0
#endif

namespace engine::rope {

namespace {

Quaternion Turned(const Quaternion& q, const Vector3& angle) {
  Quaternion dq(0.f, angle.x, angle.y, angle.z);
  Quaternion r = q + 0.5f * (dq * q);
  return glm::normalize(r);
}

bool Finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

enum : std::uint8_t { kFree = 0, kPinned = 1, kBound = 2 };

// How a particle moves under a positional impulse during one pass of the solve: by its mobility
// matrix (free, stiff across), by its inverse mass alone (free, no tension beside it), not at all
// (pinned), or as the point of its body (bound: worked out apart, particle by particle). The hot
// loops treat the first three alike with selects, so that they run over the chain without branches.
enum : std::int32_t { kByMatrix = 0, kByMass = 1, kStill = 2, kByBody = 3 };

// The loops below write out glm's vector arithmetic component by component in glm's own order
// (a dot product is (x·x + y·y) + z·z, a matrix times a vector sums its columns' terms left to
// right, a vector over a scalar divides each component), so that they give the very same numbers as
// the vector forms while running over flat lists; where SSE is there, four particles or segments
// at a time, lane by lane the same operations (IEEE, correctly rounded: the same results).
inline float Dot(float ax, float ay, float az, float bx, float by, float bz) { return ax * bx + ay * by + az * bz; }

#if ROPE_SOLVER_SSE
using F4 = __m128;
inline F4 Load(const float* p) { return _mm_loadu_ps(p); }
inline void Store(float* p, F4 v) { _mm_storeu_ps(p, v); }
inline F4 All(float v) { return _mm_set1_ps(v); }
inline F4 Select(F4 mask, F4 a, F4 b) { return _mm_or_ps(_mm_and_ps(mask, a), _mm_andnot_ps(mask, b)); }
inline F4 Dot(F4 ax, F4 ay, F4 az, F4 bx, F4 by, F4 bz) {
  return _mm_add_ps(_mm_add_ps(_mm_mul_ps(ax, bx), _mm_mul_ps(ay, by)), _mm_mul_ps(az, bz));
}
// The four bytes at p (0 or 1 each) as lane masks, and lane masks as four such bytes.
inline F4 ByteMask(const std::uint8_t* p) {
  std::uint32_t bytes;
  std::memcpy(&bytes, p, 4);
  const __m128i zero = _mm_setzero_si128();
  const __m128i lanes = _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(bytes)), zero), zero);
  return _mm_castsi128_ps(_mm_cmpgt_epi32(lanes, zero));
}
inline void StoreBytes(std::uint8_t* p, F4 mask) {
  const __m128i ones = _mm_and_si128(_mm_castps_si128(mask), _mm_set1_epi32(1));
  const int bytes = _mm_cvtsi128_si32(_mm_packus_epi16(_mm_packs_epi32(ones, ones), _mm_setzero_si128()));
  std::memcpy(p, &bytes, 4);
}
// Lanes whose int32 equals v.
inline F4 Equals(const std::int32_t* p, std::int32_t v) {
  return _mm_castsi128_ps(_mm_cmpeq_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), _mm_set1_epi32(v)));
}
#endif

// Room for n and as many again, so that a rope which lengthens by a few particles does not
// reallocate its lists (assign, unlike a growing resize, would allocate exactly n each time).
template <class Vec>
void Room(Vec& v, size_t n) {
  if (v.capacity() < n) v.reserve(std::max<size_t>(2 * n, 64));
}
template <class Vec>
void Sized(Vec& v, size_t n) {
  Room(v, n);
  v.resize(n);
}

// The displacement of particle p under positional impulse `P`, one particle at a time (the rows
// the active set takes back, the bound particles).
Vector3 MobilityOf(const ChainStep& cs, size_t p, const Vector3& P) {
  const Chain& c = *cs.chain;
  const auto& sc = c.scratch;
  switch (sc.motion[p]) {
    case kByMatrix:
      return Vector3(sc.m00[p] * P.x + sc.m01[p] * P.y + sc.m02[p] * P.z,
                     sc.m01[p] * P.x + sc.m11[p] * P.y + sc.m12[p] * P.z,
                     sc.m02[p] * P.x + sc.m12[p] * P.y + sc.m22[p] * P.z);
    case kByMass:
      return c.particleInvMass * P;
    case kStill:
      return Vector3(0.f);
    default: {
      const Anchor& a = cs.anchors[static_cast<size_t>(sc.anchor[p])];
      return a.body->Mobility(a.body->Arm(a.arm0), P);
    }
  }
}

// ---- the phases of one substep of one chain

// Once per fixed step: sizes the working memory (no allocation once the chain's size is steady)
// and marks each particle free, pinned or bound to a body, which holds for the whole step (the
// anchors and the bodies' mobility do not change within it).
void BeginStep(ChainStep& cs) {
  Chain& c = *cs.chain;
  auto& sc = c.scratch;
  const size_t un = static_cast<size_t>(c.count()), um = static_cast<size_t>(c.segments());
  Room(sc.kind, un), Room(sc.anchor, un);
  sc.kind.assign(un, kFree);
  sc.anchor.assign(un, -1);
  for (size_t k = 0; k < cs.anchors.size(); ++k) {
    const Anchor& a = cs.anchors[k];
    if (a.particle < 0 || a.particle >= c.count()) continue;
    const size_t p = static_cast<size_t>(a.particle);
    sc.anchor[p] = static_cast<int>(k);
    sc.kind[p] = a.kind == Anchor::Kind::Body && a.body && a.body->movable() ? kBound : kPinned;
  }
  Room(sc.bound, un), Room(sc.boundArm, un);
  sc.bound.clear();
  for (size_t p = 0; p < un; ++p)
    if (sc.kind[p] == kBound) sc.bound.push_back(static_cast<int>(p));
  sc.boundArm.resize(sc.bound.size());
  for (auto* list : {&sc.x0, &sc.y0, &sc.z0, &sc.px, &sc.py, &sc.pz, &sc.vx, &sc.vy, &sc.vz, &sc.m00, &sc.m11, &sc.m22,
                     &sc.m01, &sc.m02, &sc.m12})
    Sized(*list, un);
  for (size_t p = 0; p < un; ++p) {
    sc.px[p] = c.x[p].x, sc.py[p] = c.x[p].y, sc.pz[p] = c.x[p].z;
    sc.vx[p] = c.v[p].x, sc.vy[p] = c.v[p].y, sc.vz[p] = c.v[p].z;
  }
  Sized(sc.motion, un);
  Sized(sc.held, un);
  for (size_t p = 0; p < un; ++p) sc.held[p] = sc.kind[p] == kFree ? -2 : (sc.kind[p] == kPinned ? kStill : kByBody);
  for (auto* list : {&sc.nx, &sc.ny, &sc.nz, &sc.C, &sc.guess, &sc.across, &sc.rate, &sc.diag, &sc.cprime, &sc.off,
                     &sc.lambda, &sc.ownDot, &sc.nextDot, &sc.sharedDot})
    Sized(*list, um);
  Sized(sc.active, um);
  Room(c.tension, um);
  if (c.tension.size() != um) c.tension.assign(um, 0.f);
}

// At the step's end the chain's own lists take the particles back.
void EndStep(Chain& c) {
  const auto& sc = c.scratch;
  for (size_t p = 0; p < c.x.size(); ++p) {
    c.x[p] = Vector3(sc.px[p], sc.py[p], sc.pz[p]);
    c.v[p] = Vector3(sc.vx[p], sc.vy[p], sc.vz[p]);
  }
}

// Keeps the positions at the substep's start; every particle moves on under gravity and damping.
void PredictParticles(Chain& c, float h, const Vector3& gravity) {
  auto& sc = c.scratch;
  const float keep = std::max(0.f, 1.f - c.damping * h);
  const Vector3 fall = gravity * h;
  const size_t un = c.x.size();
  auto predict = [&](float* __restrict x, float* __restrict v, float* __restrict x0, float g) {
    for (size_t i = 0; i < un; ++i) {
      x0[i] = x[i];
      v[i] = (v[i] + g) * keep;
      x[i] += v[i] * h;
    }
  };
  predict(sc.px.data(), sc.vx.data(), sc.x0.data(), fall.x);
  predict(sc.py.data(), sc.vy.data(), sc.y0.data(), fall.y);
  predict(sc.pz.data(), sc.vz.data(), sc.z0.data(), fall.z);
}

// Anchored particles sit where their anchor is: on their pin's path at `t` (the fraction of the
// fixed step reached at the substep's end), or on their body point. The bound particles' arms
// hold until the corrections move their bodies.
void PlaceAnchoredParticles(ChainStep& cs, float t) {
  Chain& c = *cs.chain;
  const int n = c.count();
  auto& sc = c.scratch;
  for (const Anchor& a : cs.anchors) {
    if (a.particle < 0 || a.particle >= n) continue;
    const size_t p = static_cast<size_t>(a.particle);
    const Vector3 at =
        a.kind == Anchor::Kind::Body && a.body ? a.body->Point(a.arm0) : math::LerpUnclamped(a.from, a.to, t);
    sc.px[p] = at.x, sc.py[p] = at.y, sc.pz[p] = at.z;
  }
  for (size_t k = 0; k < sc.bound.size(); ++k) {
    const Anchor& a = cs.anchors[static_cast<size_t>(sc.anchor[static_cast<size_t>(sc.bound[k])])];
    sc.boundArm[k] = a.body->Arm(a.arm0);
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
  const size_t um = c.rest.size();
  const float *__restrict X = sc.px.data(), *__restrict Y = sc.py.data(), *__restrict Z = sc.pz.data();
  const float *__restrict X0 = sc.x0.data(), *__restrict Y0 = sc.y0.data(), *__restrict Z0 = sc.z0.data();
  const float* __restrict rest = c.rest.data();
  float *__restrict nx = sc.nx.data(), *__restrict ny = sc.ny.data(), *__restrict nz = sc.nz.data();
  float* __restrict C = sc.C.data();
  std::uint8_t* __restrict active = sc.active.data();
  size_t i = 0;
#if ROPE_SOLVER_SSE
  for (; i + 4 <= um; i += 4) {
    const F4 dx = _mm_sub_ps(Load(X + i + 1), Load(X + i)), dy = _mm_sub_ps(Load(Y + i + 1), Load(Y + i)),
             dz = _mm_sub_ps(Load(Z + i + 1), Load(Z + i));
    const F4 len = _mm_sqrt_ps(Dot(dx, dy, dz, dx, dy, dz));
    Store(C + i, _mm_sub_ps(len, Load(rest + i)));
    const F4 some = _mm_cmpgt_ps(len, All(1e-9f)), zero = All(0.f);
    const F4 ax = Select(some, _mm_div_ps(dx, len), zero), ay = Select(some, _mm_div_ps(dy, len), zero),
             az = Select(some, _mm_div_ps(dz, len), zero);
    StoreBytes(active + i, some);
    const F4 ex = _mm_sub_ps(Load(X0 + i + 1), Load(X0 + i)), ey = _mm_sub_ps(Load(Y0 + i + 1), Load(Y0 + i)),
             ez = _mm_sub_ps(Load(Z0 + i + 1), Load(Z0 + i));
    const F4 len0 = _mm_sqrt_ps(Dot(ex, ey, ez, ex, ey, ez));
    const F4 bx = _mm_div_ps(ex, len0), by = _mm_div_ps(ey, len0), bz = _mm_div_ps(ez, len0);
    const F4 before = _mm_and_ps(_mm_and_ps(some, _mm_cmpgt_ps(len0, All(1e-9f))),
                                 _mm_cmpgt_ps(Dot(bx, by, bz, ax, ay, az), All(0.99f)));
    Store(nx + i, Select(before, bx, ax)), Store(ny + i, Select(before, by, ay)), Store(nz + i, Select(before, bz, az));
  }
#endif
  for (; i < um; ++i) {
    const float dx = X[i + 1] - X[i], dy = Y[i + 1] - Y[i], dz = Z[i + 1] - Z[i];
    const float len = std::sqrt(Dot(dx, dy, dz, dx, dy, dz));
    C[i] = len - rest[i];
    const bool some = len > 1e-9f;
    const float ax = some ? dx / len : 0.f, ay = some ? dy / len : 0.f, az = some ? dz / len : 0.f;
    active[i] = some;
    const float ex = X0[i + 1] - X0[i], ey = Y0[i + 1] - Y0[i], ez = Z0[i + 1] - Z0[i];
    const float len0 = std::sqrt(Dot(ex, ey, ez, ex, ey, ez));
    const float bx = ex / len0, by = ey / len0, bz = ez / len0;
    const bool before = some && len0 > 1e-9f && Dot(bx, by, bz, ax, ay, az) > 0.99f;
    nx[i] = before ? bx : ax;
    ny[i] = before ? by : ay;
    nz[i] = before ? bz : az;
  }
}

// Geometric stiffness: a taut rope resists being moved across itself in proportion to its tension.
// The linearised solve alone treats that sideways stiffness explicitly, which sets a tension limit
// per substep (beyond it the rope jitters or blows up); giving each free particle the sideways
// inertia of its segments' tension keeps any tension stable. The bound used is the diagonal plus
// the neighbours' coupling (Gershgorin), twice the diagonal: the zig-zag mode needs it. The tension
// is the guess (the last substep's, raised to this substep's when the solve finds it higher).
// Each particle's mobility is its matrix while a pulling segment touches it, its inverse mass
// otherwise; pinned and bound particles keep theirs.

// The mobility of a particle whose segments run (nearly) straight through it: stiff across the one
// direction a, free along it.
struct Straight {
  float m00, m11, m22, m01, m02, m12;
};
inline Straight StraightMobility(float w, float kl, float kr, float lx, float ly, float lz, float rx, float ry,
                                 float rz) {
  const float sx = lx + rx, sy = ly + ry, sz = lz + rz;
  const float inv = 1.f / std::sqrt(Dot(sx, sy, sz, sx, sy, sz));
  const float ax = sx * inv, ay = sy * inv, az = sz * inv;
  const float soft = 1.f / (1.f + w * (kl + kr));
  const float hard = 1.f - soft, zero = 0.f * soft;
  return {w * (soft + hard * (ax * ax)), w * (soft + hard * (ay * ay)), w * (soft + hard * (az * az)),
          w * (zero + hard * (ax * ay)), w * (zero + hard * (ax * az)), w * (zero + hard * (ay * az))};
}

void SoftenAcross(ChainStep& cs) {
  Chain& c = *cs.chain;
  auto& sc = c.scratch;
  const size_t um = static_cast<size_t>(c.segments());
  const float w = c.particleInvMass;
  const float* __restrict guess = sc.guess.data();
  const float* __restrict C = sc.C.data();
  const float* __restrict rest = c.rest.data();
  const float *__restrict nx = sc.nx.data(), *__restrict ny = sc.ny.data(), *__restrict nz = sc.nz.data();
  float* __restrict across = sc.across.data();
  std::int32_t* __restrict motion = sc.motion.data();
  const std::uint8_t* __restrict kind = sc.kind.data();
  float *__restrict m00 = sc.m00.data(), *__restrict m11 = sc.m11.data(), *__restrict m22 = sc.m22.data();
  float *__restrict m01 = sc.m01.data(), *__restrict m02 = sc.m02.data(), *__restrict m12 = sc.m12.data();
  // A free particle between two segments: by its matrix where a pulling segment touches it (−1
  // where the segments bend, worked out below), else by its mass.
  auto motionOf = [&](size_t p, bool pulled, bool straight) {
    return kind[p] == kFree ? (pulled ? (straight ? kByMatrix : -1) : kByMass) : (kind[p] == kPinned ? kStill : kByBody);
  };
  // Each pulling segment's sideways stiffness 2T / l.
  size_t s = 0;
#if ROPE_SOLVER_SSE
  for (; s + 4 <= um; s += 4) {
    const F4 g = Load(guess + s);
    const F4 k = _mm_div_ps(_mm_mul_ps(All(2.f), g), _mm_max_ps(All(1e-6f), _mm_add_ps(Load(C + s), Load(rest + s))));
    Store(across + s, Select(_mm_cmpgt_ps(g, All(0.f)), k, All(0.f)));
  }
#endif
  for (; s < um; ++s) {
    const float k = 2.f * guess[s] / std::max(C[s] + rest[s], 1e-6f);
    across[s] = guess[s] > 0.f ? k : 0.f;
  }
  // Particles between two segments, all at once: the straight form everywhere, the bent ones
  // marked and worked out below.
  size_t p = 1;
  bool bent = false;
#if ROPE_SOLVER_SSE
  for (; p + 4 <= um; p += 4) {
    const F4 zero = All(0.f);
    const F4 left = _mm_cmpgt_ps(Load(guess + p - 1), zero), right = _mm_cmpgt_ps(Load(guess + p), zero);
    const F4 ax = Load(nx + p - 1), ay = Load(ny + p - 1), az = Load(nz + p - 1);
    const F4 bx = Load(nx + p), by = Load(ny + p), bz = Load(nz + p);
    const F4 lx = Select(left, ax, bx), ly = Select(left, ay, by), lz = Select(left, az, bz);
    const F4 rx = Select(right, bx, ax), ry = Select(right, by, ay), rz = Select(right, bz, az);
    const F4 sx = _mm_add_ps(lx, rx), sy = _mm_add_ps(ly, ry), sz = _mm_add_ps(lz, rz);
    const F4 inv = _mm_div_ps(All(1.f), _mm_sqrt_ps(Dot(sx, sy, sz, sx, sy, sz)));
    const F4 dx = _mm_mul_ps(sx, inv), dy = _mm_mul_ps(sy, inv), dz = _mm_mul_ps(sz, inv);
    const F4 W = All(w);
    const F4 soft = _mm_div_ps(All(1.f), _mm_add_ps(All(1.f), _mm_mul_ps(W, _mm_add_ps(Load(across + p - 1), Load(across + p)))));
    const F4 hard = _mm_sub_ps(All(1.f), soft), none = _mm_mul_ps(zero, soft);
    auto entry = [&](F4 base, F4 a, F4 b) { return _mm_mul_ps(W, _mm_add_ps(base, _mm_mul_ps(hard, _mm_mul_ps(a, b)))); };
    Store(m00 + p, entry(soft, dx, dx)), Store(m11 + p, entry(soft, dy, dy)), Store(m22 + p, entry(soft, dz, dz));
    Store(m01 + p, entry(none, dx, dy)), Store(m02 + p, entry(none, dx, dz)), Store(m12 + p, entry(none, dy, dz));
    // motion = loose (free) ? (pulled ? (straight ? kByMatrix : −1) : kByMass) : held, lane by lane.
    const __m128i straight = _mm_castps_si128(_mm_cmpgt_ps(Dot(lx, ly, lz, rx, ry, rz), All(0.995f)));
    const __m128i pulled = _mm_castps_si128(_mm_or_ps(left, right));
    const __m128i held = _mm_loadu_si128(reinterpret_cast<const __m128i*>(sc.held.data() + p));
    const __m128i loose = _mm_cmpeq_epi32(held, _mm_set1_epi32(-2));
    const __m128i bentHere = _mm_andnot_si128(straight, pulled);  // −1 where pulled and bent, else 0 (kByMatrix)
    const __m128i byFree = _mm_or_si128(bentHere, _mm_andnot_si128(pulled, _mm_set1_epi32(kByMass)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(motion + p), _mm_or_si128(_mm_and_si128(loose, byFree), _mm_andnot_si128(loose, held)));
    bent = bent || _mm_movemask_epi8(_mm_and_si128(loose, bentHere)) != 0;
  }
#endif
  for (; p < um; ++p) {
    const bool left = guess[p - 1] > 0.f, right = guess[p] > 0.f;
    const float lx = left ? nx[p - 1] : nx[p], ly = left ? ny[p - 1] : ny[p], lz = left ? nz[p - 1] : nz[p];
    const float rx = right ? nx[p] : nx[p - 1], ry = right ? ny[p] : ny[p - 1], rz = right ? nz[p] : nz[p - 1];
    const Straight m = StraightMobility(w, across[p - 1], across[p], lx, ly, lz, rx, ry, rz);
    m00[p] = m.m00, m11[p] = m.m11, m22[p] = m.m22, m01[p] = m.m01, m02[p] = m.m02, m12[p] = m.m12;
    motion[p] = motionOf(p, left || right, Dot(lx, ly, lz, rx, ry, rz) > 0.995f);
    bent = bent || motion[p] < 0;
  }
  // The ends, and the bent particles: one by one.
  auto single = [&](size_t q) {
    const bool left = q > 0 && guess[q - 1] > 0.f, right = q < um && guess[q] > 0.f;
    if (kind[q] != kFree || !(left || right)) {
      motion[q] = motionOf(q, false, false);
      return;
    }
    const float kl = left ? across[q - 1] : 0.f, kr = right ? across[q] : 0.f;
    const size_t ls = left ? q - 1 : q, rs = right ? q : q - 1;
    const Vector3 nl(nx[ls], ny[ls], nz[ls]), nr(nx[rs], ny[rs], nz[rs]);
    motion[q] = kByMatrix;
    if (glm::dot(nl, nr) > 0.995f) {
      const Straight m = StraightMobility(w, kl, kr, nl.x, nl.y, nl.z, nr.x, nr.y, nr.z);
      m00[q] = m.m00, m11[q] = m.m11, m22[q] = m.m22, m01[q] = m.m01, m02[q] = m.m02, m12[q] = m.m12;
    } else {
      // Bent: (m + K)⁻¹ with K the sideways stiffness of both segments. Symmetric, so six entries.
      const glm::mat3 I(1.f);
      const glm::mat3 K = kl * (I - glm::outerProduct(nl, nl)) + kr * (I - glm::outerProduct(nr, nr));
      const glm::mat3 M = glm::inverse(glm::mat3(1.f / w) + K);
      m00[q] = M[0][0], m11[q] = M[1][1], m22[q] = M[2][2], m01[q] = M[1][0], m02[q] = M[2][0], m12[q] = M[2][1];
    }
  };
  single(0);
  single(um);
  for (size_t q = 1; bent && q < um; ++q)
    if (motion[q] < 0) single(q);
}

// The tridiagonal rows of ((1 + γ) J M Jᵀ + α̃) λ = −C − γ J (x − x_prev). Row i's diagonal sums
// n_i·M_i n_i and n_i·M_{i+1} n_i; its coupling with row i + 1 is n_i·M_{i+1} n_{i+1}.
void BuildRows(ChainStep& cs, float gain, float invH2) {
  Chain& c = *cs.chain;
  auto& sc = c.scratch;
  const size_t um = static_cast<size_t>(c.segments());
  const float w = c.particleInvMass;
  const float *__restrict nx = sc.nx.data(), *__restrict ny = sc.ny.data(), *__restrict nz = sc.nz.data();
  const std::int32_t* __restrict motion = sc.motion.data();
  const float *__restrict m00 = sc.m00.data(), *__restrict m11 = sc.m11.data(), *__restrict m22 = sc.m22.data();
  const float *__restrict m01 = sc.m01.data(), *__restrict m02 = sc.m02.data(), *__restrict m12 = sc.m12.data();
  float *__restrict own = sc.ownDot.data(), *__restrict next = sc.nextDot.data(), *__restrict shared = sc.sharedDot.data();
  // n_s · (mobility of particle p) n_t, any motion but a body's (zero for those: see below).
  auto term = [&](size_t p, size_t s, size_t t) {
    const float vx = nx[t], vy = ny[t], vz = nz[t];
    const float byMatrixX = m00[p] * vx + m01[p] * vy + m02[p] * vz;
    const float byMatrixY = m01[p] * vx + m11[p] * vy + m12[p] * vz;
    const float byMatrixZ = m02[p] * vx + m12[p] * vy + m22[p] * vz;
    const bool matrix = motion[p] == kByMatrix, mass = motion[p] == kByMass;
    const float qx = matrix ? byMatrixX : (mass ? w * vx : 0.f);
    const float qy = matrix ? byMatrixY : (mass ? w * vy : 0.f);
    const float qz = matrix ? byMatrixZ : (mass ? w * vz : 0.f);
    return Dot(nx[s], ny[s], nz[s], qx, qy, qz);
  };
  own[0] = term(0, 0, 0);
  size_t i = 0;
#if ROPE_SOLVER_SSE
  // Row i with particle b = i + 1: n_i·M_b n_i, and M_b n_{i+1} for both n_i and n_{i+1}.
  for (; i + 4 < um; i += 4) {
    const size_t b = i + 1;
    const F4 matrix = Equals(motion + b, kByMatrix), mass = Equals(motion + b, kByMass);
    const F4 a00 = Load(m00 + b), a11 = Load(m11 + b), a22 = Load(m22 + b), a01 = Load(m01 + b), a02 = Load(m02 + b),
             a12 = Load(m12 + b);
    const F4 W = All(w), zero = All(0.f);
    auto times = [&](F4 vx, F4 vy, F4 vz, F4& qx, F4& qy, F4& qz) {
      const F4 mx = _mm_add_ps(_mm_add_ps(_mm_mul_ps(a00, vx), _mm_mul_ps(a01, vy)), _mm_mul_ps(a02, vz));
      const F4 my = _mm_add_ps(_mm_add_ps(_mm_mul_ps(a01, vx), _mm_mul_ps(a11, vy)), _mm_mul_ps(a12, vz));
      const F4 mz = _mm_add_ps(_mm_add_ps(_mm_mul_ps(a02, vx), _mm_mul_ps(a12, vy)), _mm_mul_ps(a22, vz));
      qx = Select(matrix, mx, Select(mass, _mm_mul_ps(W, vx), zero));
      qy = Select(matrix, my, Select(mass, _mm_mul_ps(W, vy), zero));
      qz = Select(matrix, mz, Select(mass, _mm_mul_ps(W, vz), zero));
    };
    const F4 ix = Load(nx + i), iy = Load(ny + i), iz = Load(nz + i);
    const F4 jx = Load(nx + b), jy = Load(ny + b), jz = Load(nz + b);
    F4 qx, qy, qz;
    times(ix, iy, iz, qx, qy, qz);
    Store(next + i, Dot(ix, iy, iz, qx, qy, qz));
    times(jx, jy, jz, qx, qy, qz);
    Store(shared + i, Dot(ix, iy, iz, qx, qy, qz));
    Store(own + b, Dot(jx, jy, jz, qx, qy, qz));
  }
#endif
  for (; i + 1 < um; ++i) {
    next[i] = term(i + 1, i, i);
    shared[i] = term(i + 1, i, i + 1);
    own[i + 1] = term(i + 1, i + 1, i + 1);
  }
  next[um - 1] = term(um, um - 1, um - 1);
  // Bound particles through their body.
  for (size_t k = 0; k < sc.bound.size(); ++k) {
    const size_t p = static_cast<size_t>(sc.bound[k]);
    const Anchor& a = cs.anchors[static_cast<size_t>(sc.anchor[p])];
    const Vector3& arm = sc.boundArm[k];
    const Vector3 np = p < um ? Vector3(nx[p], ny[p], nz[p]) : Vector3(0.f);
    const Vector3 nq = p > 0 ? Vector3(nx[p - 1], ny[p - 1], nz[p - 1]) : Vector3(0.f);
    if (p < um) own[p] = glm::dot(np, a.body->Mobility(arm, np));
    if (p > 0) next[p - 1] = glm::dot(nq, a.body->Mobility(arm, nq));
    if (p > 0 && p < um) shared[p - 1] = glm::dot(nq, a.body->Mobility(arm, np));
  }
  const float* __restrict rest = c.rest.data();
  float *__restrict diag = sc.diag.data(), *__restrict cprime = sc.cprime.data();
  const float compliance = c.compliance;
  i = 0;
#if ROPE_SOLVER_SSE
  for (; i + 4 < um; i += 4) {
    Store(diag + i, _mm_add_ps(_mm_mul_ps(All(gain), _mm_add_ps(Load(own + i), Load(next + i))),
                               _mm_mul_ps(_mm_mul_ps(All(compliance), Load(rest + i)), All(invH2))));
    Store(cprime + i, _mm_mul_ps(All(-gain), Load(shared + i)));
  }
#endif
  for (; i < um; ++i) {
    diag[i] = gain * (own[i] + next[i]) + compliance * rest[i] * invH2;
    cprime[i] = i + 1 < um ? -gain * shared[i] : 0.f;
  }
}

// Both ends immovable and no compliance: nothing to solve.
bool Solvable(const Chain::Scratch& sc, size_t i) {
  return (sc.nx[i] != 0.f || sc.ny[i] != 0.f || sc.nz[i] != 0.f) && sc.diag[i] > 1e-12f;
}

// Rows with nothing to solve are not active.
void DropUnsolvable(Chain::Scratch& sc, size_t um) {
  size_t i = 0;
#if ROPE_SOLVER_SSE
  for (; i + 4 <= um; i += 4) {
    const F4 zero = All(0.f);
    const F4 some = _mm_or_ps(_mm_or_ps(_mm_cmpneq_ps(Load(sc.nx.data() + i), zero), _mm_cmpneq_ps(Load(sc.ny.data() + i), zero)),
                              _mm_cmpneq_ps(Load(sc.nz.data() + i), zero));
    const int solvable = _mm_movemask_ps(_mm_and_ps(some, _mm_cmpgt_ps(Load(sc.diag.data() + i), All(1e-12f))));
    if (solvable == 0xF) continue;
    for (int j = 0; j < 4; ++j)
      if (!((solvable >> j) & 1)) sc.active[i + static_cast<size_t>(j)] = 0;
  }
#endif
  for (; i < um; ++i)
    if (!Solvable(sc, i)) sc.active[i] = 0;
}

// Thomas algorithm on the active rows (inactive rows: λ = 0). The matrix is symmetric, positive
// definite and diagonally dominant, so no pivoting is needed.
void SolveRows(Chain& c, float gamma) {
  auto& sc = c.scratch;
  const size_t um = static_cast<size_t>(c.segments());
  const std::uint8_t* __restrict active = sc.active.data();
  const float *__restrict diagIn = sc.diag.data(), *__restrict cprime = sc.cprime.data();
  const float *__restrict C = sc.C.data(), *__restrict rate = sc.rate.data();
  float *__restrict off = sc.off.data(), *__restrict lambda = sc.lambda.data();
  float prevC = 0.f, prevL = 0.f;
  for (size_t i = 0; i < um; ++i) {
    const bool on = active[i];
    const float diag = on ? diagIn[i] : 1.f;
    const float lower = on && i > 0 && active[i - 1] ? cprime[i - 1] : 0.f;
    const float upper = on && i + 1 < um && active[i + 1] ? cprime[i] : 0.f;
    const float rhs = on ? -C[i] - (gamma > 0.f ? gamma * rate[i] : 0.f) : 0.f;
    const float denom = diag - lower * prevC;
    off[i] = upper / denom;
    lambda[i] = (rhs - lower * prevL) / denom;
    prevC = off[i];
    prevL = lambda[i];
  }
  for (size_t i = um - 1; i-- > 0;) lambda[i] -= off[i] * lambda[i + 1];
}

// Drops rows that would push (λ > 0), takes back dropped ones that the solve leaves stretched, and
// raises the tension guess where the solve found more; true when the solve must run again.
bool UpdateActiveSet(ChainStep& cs) {
  Chain& c = *cs.chain;
  auto& sc = c.scratch;
  const size_t um = static_cast<size_t>(c.segments());
#if ROPE_SOLVER_SSE
  // Most passes change nothing: every row active, none pushing, no tension well over its guess.
  {
    size_t i = 0;
    bool same = true;
    for (; same && i + 4 <= um; i += 4) {
      std::uint32_t bytes;
      std::memcpy(&bytes, sc.active.data() + i, 4);
      const F4 lambda = Load(sc.lambda.data() + i);
      const F4 rose = _mm_cmpgt_ps(_mm_sub_ps(All(0.f), lambda),
                                   _mm_add_ps(_mm_mul_ps(All(1.25f), Load(sc.guess.data() + i)), All(1e-9f)));
      same = bytes == 0x01010101u && _mm_movemask_ps(_mm_or_ps(_mm_cmpgt_ps(lambda, All(0.f)), rose)) == 0;
    }
    for (; same && i < um; ++i)
      same = sc.active[i] && !(sc.lambda[i] > 0.f) && !(-sc.lambda[i] > 1.25f * sc.guess[i] + 1e-9f);
    if (same) return false;
  }
#endif
  bool changed = false;
  auto n = [&](size_t i) { return Vector3(sc.nx[i], sc.ny[i], sc.nz[i]); };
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
      Vector3 Pa = (a > 0 ? sc.lambda[a - 1] * n(a - 1) : Vector3(0.f)) - sc.lambda[a] * n(a);
      Vector3 Pb = sc.lambda[b - 1] * n(b - 1) - (b < um ? sc.lambda[b] * n(b) : Vector3(0.f));
      float after = sc.C[i] + glm::dot(n(i), MobilityOf(cs, b, Pb) - MobilityOf(cs, a, Pa));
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
  std::copy(c.tension.begin(), c.tension.end(), sc.guess.begin());
  const float invH2 = 1.f / (h * h);
  // Stretch damping (XPBD with damping): the pull has an extra part proportional to the rate of
  // stretch. With α = compliance·l and β = stretchDamping / l, γ = αβ/h is the same for every
  // segment, so the system stays symmetric.
  const float gamma = c.compliance > 0.f ? c.compliance * c.stretchDamping / h : 0.f;
  if (gamma > 0.f) {
    const float *__restrict X = sc.px.data(), *__restrict Y = sc.py.data(), *__restrict Z = sc.pz.data();
    const float *__restrict X0 = sc.x0.data(), *__restrict Y0 = sc.y0.data(), *__restrict Z0 = sc.z0.data();
    const float *__restrict nx = sc.nx.data(), *__restrict ny = sc.ny.data(), *__restrict nz = sc.nz.data();
    const float *__restrict C = sc.C.data(), *__restrict rest = c.rest.data();
    float* __restrict rate = sc.rate.data();
    // A segment far over its rest (rope reeled in at the cursor faster than it follows) is not held
    // there by the damping: closing, it would carry that impossible strain's tension for about
    // stretchDamping × stretchCompliance seconds, and an end then moved across it throws the
    // particles about. Its closing is not damped; its stretching still is.
    size_t i = 0;
#if ROPE_SOLVER_SSE
    for (; i + 4 <= um; i += 4) {
      auto moved = [&](const float* P, const float* P0) {
        return _mm_sub_ps(_mm_sub_ps(Load(P + i + 1), Load(P0 + i + 1)), _mm_sub_ps(Load(P + i), Load(P0 + i)));
      };
      const F4 r = Dot(Load(nx + i), Load(ny + i), Load(nz + i), moved(X, X0), moved(Y, Y0), moved(Z, Z0));
      const F4 far = _mm_cmpgt_ps(Load(C + i), _mm_mul_ps(All(kFarOverRest), Load(rest + i)));
      // std::max(r, 0) is (r < 0 ? 0 : r).
      const F4 closing = Select(_mm_cmplt_ps(r, All(0.f)), All(0.f), r);
      Store(rate + i, Select(far, closing, r));
    }
#endif
    for (; i < um; ++i) {
      const float dx = (X[i + 1] - X0[i + 1]) - (X[i] - X0[i]);
      const float dy = (Y[i + 1] - Y0[i + 1]) - (Y[i] - Y0[i]);
      const float dz = (Z[i + 1] - Z0[i + 1]) - (Z[i] - Z0[i]);
      const float r = Dot(nx[i], ny[i], nz[i], dx, dy, dz);
      rate[i] = C[i] > kFarOverRest * rest[i] ? std::max(r, 0.f) : r;
    }
  }
  for (int pass = 0; pass < 6; ++pass) {
    SoftenAcross(cs);
    BuildRows(cs, 1.f + gamma, invH2);
    DropUnsolvable(sc, um);
    SolveRows(c, gamma);
    if (!UpdateActiveSet(cs)) break;
  }
  size_t i = 0;
#if ROPE_SOLVER_SSE
  for (; i + 4 <= um; i += 4) {
    const F4 lambda = Load(sc.lambda.data() + i);
    const F4 pulls = _mm_andnot_ps(_mm_cmpgt_ps(lambda, All(0.f)), ByteMask(sc.active.data() + i));
    const F4 kept = Select(pulls, lambda, All(0.f));
    Store(sc.lambda.data() + i, kept);
    Store(c.tension.data() + i, _mm_xor_ps(kept, All(-0.f)));  // −λ, as the negation does
  }
#endif
  for (; i < um; ++i) {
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
  const float w = c.particleInvMass;
  const float *__restrict nx = sc.nx.data(), *__restrict ny = sc.ny.data(), *__restrict nz = sc.nz.data();
  const float* __restrict lambda = sc.lambda.data();
  const std::int32_t* __restrict motion = sc.motion.data();
  const float *__restrict m00 = sc.m00.data(), *__restrict m11 = sc.m11.data(), *__restrict m22 = sc.m22.data();
  const float *__restrict m01 = sc.m01.data(), *__restrict m02 = sc.m02.data(), *__restrict m12 = sc.m12.data();
  float *__restrict X = sc.px.data(), *__restrict Y = sc.py.data(), *__restrict Z = sc.pz.data();
  // The impulse on particle p: its segments' pulls.
  auto impulse = [&](size_t p) {
    Vector3 P(0.f);
    if (p > 0) P += lambda[p - 1] * Vector3(nx[p - 1], ny[p - 1], nz[p - 1]);
    if (p < um) P -= lambda[p] * Vector3(nx[p], ny[p], nz[p]);
    return P;
  };
  auto move = [&](size_t p, float Px, float Py, float Pz) {
    const float byMatrixX = m00[p] * Px + m01[p] * Py + m02[p] * Pz;
    const float byMatrixY = m01[p] * Px + m11[p] * Py + m12[p] * Pz;
    const float byMatrixZ = m02[p] * Px + m12[p] * Py + m22[p] * Pz;
    const bool matrix = motion[p] == kByMatrix, mass = motion[p] == kByMass;
    const float xx = X[p] + (matrix ? byMatrixX : w * Px), xy = Y[p] + (matrix ? byMatrixY : w * Py),
                xz = Z[p] + (matrix ? byMatrixZ : w * Pz);
    const bool moves = matrix || mass;
    X[p] = moves ? xx : X[p], Y[p] = moves ? xy : Y[p], Z[p] = moves ? xz : Z[p];
  };
  for (size_t p : {size_t{0}, um}) {
    const Vector3 P = impulse(p);
    move(p, P.x, P.y, P.z);
  }
  size_t p = 1;
#if ROPE_SOLVER_SSE
  for (; p + 4 <= um; p += 4) {
    const F4 l0 = Load(lambda + p - 1), l1 = Load(lambda + p), zero = All(0.f);
    auto pull = [&](const float* n) {
      return _mm_sub_ps(_mm_add_ps(zero, _mm_mul_ps(l0, Load(n + p - 1))), _mm_mul_ps(l1, Load(n + p)));
    };
    const F4 Px = pull(nx), Py = pull(ny), Pz = pull(nz);
    const F4 a00 = Load(m00 + p), a11 = Load(m11 + p), a22 = Load(m22 + p), a01 = Load(m01 + p), a02 = Load(m02 + p),
             a12 = Load(m12 + p);
    const F4 mx = _mm_add_ps(_mm_add_ps(_mm_mul_ps(a00, Px), _mm_mul_ps(a01, Py)), _mm_mul_ps(a02, Pz));
    const F4 my = _mm_add_ps(_mm_add_ps(_mm_mul_ps(a01, Px), _mm_mul_ps(a11, Py)), _mm_mul_ps(a12, Pz));
    const F4 mz = _mm_add_ps(_mm_add_ps(_mm_mul_ps(a02, Px), _mm_mul_ps(a12, Py)), _mm_mul_ps(a22, Pz));
    const F4 matrix = Equals(motion + p, kByMatrix), moves = _mm_or_ps(matrix, Equals(motion + p, kByMass));
    const F4 W = All(w);
    auto apply = [&](float* P, F4 byMatrix, F4 Pc) {
      const F4 x0 = Load(P + p);
      Store(P + p, Select(moves, _mm_add_ps(x0, Select(matrix, byMatrix, _mm_mul_ps(W, Pc))), x0));
    };
    apply(X, mx, Px), apply(Y, my, Py), apply(Z, mz, Pz);
  }
#endif
  for (; p < um; ++p) {
    const float Px = (0.f + lambda[p - 1] * nx[p - 1]) - lambda[p] * nx[p];
    const float Py = (0.f + lambda[p - 1] * ny[p - 1]) - lambda[p] * ny[p];
    const float Pz = (0.f + lambda[p - 1] * nz[p - 1]) - lambda[p] * nz[p];
    move(p, Px, Py, Pz);
  }
  // Bound particles in order: each moves its body, which the next one on the same body sees.
  for (int bp : sc.bound) {
    const size_t q = static_cast<size_t>(bp);
    const Anchor& a = cs.anchors[static_cast<size_t>(sc.anchor[q])];
    a.body->ApplyPositional(a.body->Arm(a.arm0), impulse(q), h);
    const Vector3 at = a.body->Point(a.arm0);
    X[q] = at.x, Y[q] = at.y, Z[q] = at.z;
  }
  const float invH = 1.f / h;
  auto velocity = [&](const float* __restrict x, const float* __restrict x0, float* __restrict v) {
    for (size_t q = 0; q < un; ++q) v[q] = (x[q] - x0[q]) * invH;
  };
  velocity(X, sc.x0.data(), sc.vx.data());
  velocity(Y, sc.y0.data(), sc.vy.data());
  velocity(Z, sc.z0.data(), sc.vz.data());
}

// A chain of at least two particles whose segments join them.
bool Steppable(const Chain& c) { return c.count() >= 2 && c.segments() == c.count() - 1; }

// One substep of one chain; `t` is the fraction of the fixed step reached at the substep's end.
void Substep(ChainStep& cs, float h, float t, const Vector3& gravity) {
  Chain& c = *cs.chain;
  if (!Steppable(c)) return;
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
  for (ChainStep& cs : chains)
    if (Steppable(*cs.chain)) EndStep(*cs.chain);
}

}  // namespace engine::rope

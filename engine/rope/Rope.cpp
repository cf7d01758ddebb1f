#include "engine/rope/Rope.h"

#include "engine/content/FieldTable.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/rope/ParticleAttachment.h"
#include "engine/rope/RopeSystem.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
bool FinitePoint(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool Positive(float v) { return std::isfinite(v) && v > 0.f; }
bool NonNegative(float v) { return std::isfinite(v) && v >= 0.f; }
}  // namespace

// Content values the rope solver can work with: a particle spacing of 1 mm to 100 m, a mass above
// 0 up to 10^6 kg, and ends within 10 km of the rope's object (with the spacing, that bounds the
// particles a rope asks for; kMaxParticles caps what is left).
constexpr content::Range kResolutionRange{1e-3, 100.0};
constexpr content::Range kRopeMassRange{0.0, 1e6, true};
constexpr content::Range kEndRange{-1e4, 1e4};

Rope::Rope() = default;

Rope::~Rope() = default;

const content::FieldTable& Rope::Fields() {
  using namespace content;
  static const auto table = FieldTable::Of<Rope>({
      Field<InRange<float, kResolutionRange>>("resolution", &Rope::resolution_),
      Field("thickness", &Rope::thickness_),
      Field<InRange<float, kRopeMassRange>>("mass", &Rope::mass_),
      Field("stretchCompliance", &Rope::stretchCompliance_),
      Field("stretchDamping", &Rope::stretchDamping_),
      Field("damping", &Rope::damping_),
      Field<InRange<Vector3, kEndRange>>("start", &Rope::start_),
      Field<InRange<Vector3, kEndRange>>("end", &Rope::end_),
  });
  return table;
}

// ---------------------------------------------------------------- fields

void Rope::SetResolution(float r) {
  if (!Positive(r)) {
    log::warning("{}: Rope: resolution {} refused: it must be a positive distance", gameObject().path(), r);
    return;
  }
  resolution_ = r;
}

void Rope::SetThickness(float t) {
  if (!NonNegative(t)) {
    log::warning("{}: Rope: thickness {} refused: it must not be negative", gameObject().path(), t);
    return;
  }
  thickness_ = t;
}

void Rope::SetMass(float m) {
  if (!Positive(m)) {
    log::warning("{}: Rope: mass {} refused: it must be positive", gameObject().path(), m);
    return;
  }
  mass_ = m;
  UpdateParticleMass();
}

void Rope::SetStretchCompliance(float c) {
  if (!NonNegative(c)) {
    log::warning("{}: Rope: stretchCompliance {} refused: it must not be negative", gameObject().path(), c);
    return;
  }
  stretchCompliance_ = c;
  chain_.compliance = c;
}

void Rope::SetStretchDamping(float d) {
  if (!NonNegative(d)) {
    log::warning("{}: Rope: stretchDamping {} refused: it must not be negative", gameObject().path(), d);
    return;
  }
  stretchDamping_ = d;
  chain_.stretchDamping = d;
}

void Rope::SetDamping(float d) {
  if (!NonNegative(d)) {
    log::warning("{}: Rope: damping {} refused: it must not be negative", gameObject().path(), d);
    return;
  }
  damping_ = d;
  chain_.damping = d;
}

void Rope::UpdateParticleMass() {
  float particleMass = mass_ / static_cast<float>(std::max(2, authoredParticles_));
  chain_.particleInvMass = 1.f / particleMass;
}

// ---------------------------------------------------------------- lengths and particles

float Rope::restLength() const { return valid_ ? chain_.restLength() : 0.f; }

float Rope::CalculateLength() const { return valid_ ? chain_.currentLength() : 0.f; }

float Rope::strain() const {
  float rest = restLength();
  return rest > 0.f ? CalculateLength() / rest : 1.f;
}

Vector3 Rope::particlePosition(int i) const {
  if (i < 0 || i >= chain_.count()) return Vector3(0.f);
  return chain_.x[static_cast<size_t>(i)];
}

Vector3 Rope::particleVelocity(int i) const {
  if (i < 0 || i >= chain_.count()) return Vector3(0.f);
  return chain_.v[static_cast<size_t>(i)];
}

// ---------------------------------------------------------------- building

void Rope::Awake() {
  if (!built_) Build();
}

void Rope::Rebuild() { Build(); }

void Rope::Build() {
  built_ = true;
  valid_ = false;
  chain_.x.clear();
  chain_.v.clear();
  chain_.rest.clear();
  Touch();
  const std::string path = gameObject().path();

  // Content values that make no sense fall back to the defaults, loudly.
  if (!Positive(mass_)) {
    log::warning("{}: Rope: mass {} is not positive: using 1", path, mass_);
    mass_ = 1.f;
  }
  if (!NonNegative(stretchCompliance_)) {
    log::warning("{}: Rope: stretchCompliance {} is negative: using 0", path, stretchCompliance_);
    stretchCompliance_ = 0.f;
  }
  if (!NonNegative(stretchDamping_)) {
    log::warning("{}: Rope: stretchDamping {} is negative: using 0", path, stretchDamping_);
    stretchDamping_ = 0.f;
  }
  if (!NonNegative(damping_)) {
    log::warning("{}: Rope: damping {} is negative: using 0", path, damping_);
    damping_ = 0.f;
  }
  if (!NonNegative(thickness_)) {
    log::warning("{}: Rope: thickness {} is negative: using 0", path, thickness_);
    thickness_ = 0.f;
  }
  if (!Positive(resolution_)) {
    log::error("{}: Rope: fewer than two particles: resolution {} is not a positive spacing; the rope is left out "
               "of the simulation",
               path, resolution_);
    return;
  }
  const Vector3 a = transform().TransformPoint(start_);
  const Vector3 b = transform().TransformPoint(end_);
  const float length = glm::length(b - a);
  if (!FinitePoint(a) || !FinitePoint(b) || !(length >= kMinRestLength)) {
    log::error("{}: Rope: fewer than two particles: start and end are {} apart (a rope needs at least {}); the rope "
               "is left out of the simulation",
               path, length, kMinRestLength);
    return;
  }
  long segments = std::max(1L, std::lround(length / resolution_));
  if (segments + 1 > kMaxParticles) {
    log::warning("{}: Rope: {} units at resolution {} would need {} particles; using {}", path, length, resolution_,
                 segments + 1, kMaxParticles);
    segments = kMaxParticles - 1;
  }
  chain_.Layout(a, b, length, static_cast<int>(segments));
  chain_.compliance = stretchCompliance_;
  chain_.stretchDamping = stretchDamping_;
  chain_.damping = damping_;
  authoredParticles_ = static_cast<int>(segments) + 1;
  UpdateParticleMass();
  valid_ = true;
  reportedNonFinite_ = false;
  for (ParticleAttachment* att : attachments_) att->Unbind();
}

void Rope::RecoverFromNonFinite() {
  if (!reportedNonFinite_) {
    log::error("{}: Rope: the simulated shape became non-finite; the rope is laid out again between its ends",
               gameObject().path());
    reportedNonFinite_ = true;
  }
  float rest = chain_.restLength();
  if (!std::isfinite(rest) || rest < kMinRestLength) rest = std::max(kMinRestLength, glm::length(end_ - start_));
  int segments = std::max(1, chain_.segments());
  Vector3 a = transform().TransformPoint(start_), b = transform().TransformPoint(end_);
  if (!FinitePoint(a) || !FinitePoint(b)) a = b = Vector3(0.f);
  chain_.Layout(a, b, rest, segments);
  Touch();
  for (ParticleAttachment* att : attachments_) att->Unbind();
}

// ---------------------------------------------------------------- length changes

void Rope::ChangeLengthAt(int& cursor, bool towardEnd, float newRestLength) {
  if (!valid_) return;
  newRestLength = std::max(newRestLength, kMinRestLength);
  const float spacing = resolution_;
  auto& rest = chain_.rest;
  int n = chain_.count();
  cursor = std::clamp(cursor, 0, n - 1);
  const float delta = newRestLength - chain_.restLength();
  if (delta == 0.f) return;

  // The growth segment: beside the cursor particle on the `towardEnd` side (the other side at the
  // rope's ends). `nearLow`: the cursor is the segment's lower-index particle.
  int s = towardEnd ? (cursor < n - 1 ? cursor : n - 2) : (cursor > 0 ? cursor - 1 : 0);
  auto nearLow = [&] { return cursor == s; };
  rest[static_cast<size_t>(s)] += delta;

  // Longer: split full-spacing pieces off the far side, so the rope beyond keeps its spacing.
  while (rest[static_cast<size_t>(s)] > 1.5f * spacing && chain_.count() < kMaxParticles) {
    const float whole = rest[static_cast<size_t>(s)];
    if (nearLow()) {
      chain_.Split(s, whole - spacing);  // new particle s + 1; the growth segment stays s
    } else {
      chain_.Split(s, spacing);  // new particle s + 1; cursor and growth segment move up one
      ++cursor;
      ++s;
    }
    Touch();
  }
  // Shorter: absorb the particle beyond the growth segment (never an end of the rope).
  while (rest[static_cast<size_t>(s)] < 0.5f * spacing && chain_.count() > 2) {
    n = chain_.count();
    const int far = nearLow() ? s + 1 : s;
    const int near = nearLow() ? s : s + 1;
    if (far > 0 && far < n - 1) {
      chain_.Remove(far);  // merges the segments on both sides of `far`
      if (!nearLow()) {    // the far particle was below the cursor
        --cursor;
        --s;
      }
    } else if (near > 0 && near < n - 1) {
      // The growth segment ends at the rope's end: absorb the cursor particle itself; the cursor
      // moves to the particle beyond it.
      chain_.Remove(near);
      if (nearLow()) {
        --s;
        cursor = s;
      } else {
        cursor = s + 1;
      }
    } else {
      break;
    }
    Touch();
  }
  // Whatever rounding left: the total is exactly what was asked (clamped above).
  float total = chain_.restLength();
  float& g = rest[static_cast<size_t>(s)];
  g = std::max(g + (newRestLength - total), 1e-6f);
}

// ---------------------------------------------------------------- registration

void Rope::AddAttachment(ParticleAttachment& a) {
  if (std::find(attachments_.begin(), attachments_.end(), &a) == attachments_.end()) attachments_.push_back(&a);
}

void Rope::RemoveAttachment(ParticleAttachment& a) {
  attachments_.erase(std::remove(attachments_.begin(), attachments_.end(), &a), attachments_.end());
}

void Rope::OnEnable() {
  if (!built_) Build();
  system_ = &rope::RopeSystem::Of(gameObject().world());
  system_->Add(*this);
}

void Rope::OnDisable() {
  if (system_) system_->Remove(*this);
  system_ = nullptr;
}

void Rope::OnDestroy() {
  for (ParticleAttachment* a : attachments_) a->Unbind();
  attachments_.clear();
}

}  // namespace engine

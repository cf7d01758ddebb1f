#include "engine/core/Random.h"

namespace engine {

void RandomGenerator::Seed(std::uint64_t seed) {
  state_ = 0;
  inc_ = (seed << 1u) | 1u;
  NextU32();
  state_ += seed;
  NextU32();
}

std::uint32_t RandomGenerator::NextU32() {
  // PCG32 (XSH RR).
  std::uint64_t old = state_;
  state_ = old * 6364136223846793005ULL + inc_;
  auto xorshifted = static_cast<std::uint32_t>(((old >> 18u) ^ old) >> 27u);
  auto rot = static_cast<std::uint32_t>(old >> 59u);
  return (xorshifted >> rot) | (xorshifted << ((-rot) & 31u));
}

float RandomGenerator::Value() { return static_cast<float>(static_cast<double>(NextU32()) / 4294967295.0); }

float RandomGenerator::Range(float min, float max) {
  return static_cast<float>(min + (static_cast<double>(max) - min) * (static_cast<double>(NextU32()) / 4294967295.0));
}

int RandomGenerator::Range(int min, int max) {
  if (max <= min) return min;
  auto span = static_cast<std::uint32_t>(static_cast<std::int64_t>(max) - min);
  std::uint32_t threshold = (0u - span) % span;  // rejection keeps every value equally likely
  for (;;) {
    std::uint32_t r = NextU32();
    if (r >= threshold) return static_cast<int>(static_cast<std::int64_t>(min) + r % span);
  }
}

Vector3 RandomGenerator::InsideUnitSphere() {
  for (;;) {
    Vector3 p(Range(-1.f, 1.f), Range(-1.f, 1.f), Range(-1.f, 1.f));
    if (glm::dot(p, p) <= 1.f) return p;
  }
}

Vector3 RandomGenerator::OnUnitSphere() {
  for (;;) {
    Vector3 p = InsideUnitSphere();
    float sq = glm::dot(p, p);
    if (sq > 1e-6f) return p / std::sqrt(sq);
  }
}

RandomGenerator& Random::generator() {
  static RandomGenerator g;
  return g;
}
void Random::InitState(std::uint64_t seed) { generator().Seed(seed); }
float Random::value() { return generator().Value(); }
float Random::Range(float min, float max) { return generator().Range(min, max); }
int Random::Range(int min, int max) { return generator().Range(min, max); }
Vector3 Random::insideUnitSphere() { return generator().InsideUnitSphere(); }
Vector3 Random::onUnitSphere() { return generator().OnUnitSphere(); }

}  // namespace engine

#pragma once
// The engine's shared random generator: seedable and the same on every platform (PCG32 with its
// own range mapping, not the standard distributions, whose results differ between libraries).
#include "engine/core/Math.h"

#include <cstdint>

namespace engine {

class RandomGenerator {
 public:
  explicit RandomGenerator(std::uint64_t seed = 0x853c49e6748fea9bULL) { Seed(seed); }
  void Seed(std::uint64_t seed);
  std::uint32_t NextU32();
  // Uniform in [0, 1], both ends included.
  float Value();
  // Uniform in [min, max], both ends included.
  float Range(float min, float max);
  // Uniform integer in [min, max); min when max <= min.
  int Range(int min, int max);
  Vector3 InsideUnitSphere();
  Vector3 OnUnitSphere();

 private:
  std::uint64_t state_ = 0;
  std::uint64_t inc_ = 0;
};

// Script-facing facade over the shared generator.
struct Random {
  static void InitState(std::uint64_t seed);
  static float value();
  static float Range(float min, float max);
  static int Range(int min, int max);
  static Vector3 insideUnitSphere();
  static Vector3 onUnitSphere();
  static RandomGenerator& generator();
};

}  // namespace engine

#include "utils/ExtensionMethods/ListExtensionMethods.h"

#include <cstdint>

namespace PellarUtils::ExtensionMethods {

engine::RandomGenerator ListExtensionMethods::NewGenerator() {
  auto& shared = engine::Random::generator();
  const std::uint64_t high = shared.NextU32();
  const std::uint64_t low = shared.NextU32();
  return engine::RandomGenerator((high << 32) | low);
}

std::vector<engine::Vector3> ListExtensionMethods::SortedBy(const std::vector<Vector3>& data, int axis) {
  std::vector<Vector3> out = data;
  if (out.size() < 2) return out;
  std::stable_sort(out.begin(), out.end(), [axis](const Vector3& a, const Vector3& b) { return KeyLess(a[axis], b[axis]); });
  return out;
}

}  // namespace PellarUtils::ExtensionMethods

#include "game/bot/Placement.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <numeric>

namespace Project::Scripts::Bot {

namespace {

float GroundDistance(const engine::Vector3& a, const engine::Vector3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

// Balance within this many units counts as equal, so that the spread decides between sets that
// differ only by float rounding.
constexpr float kBalanceTolerance = 0.05f;

}  // namespace

std::vector<Pick> WinPlacement(const std::vector<engine::Vector3>& heads, const std::vector<engine::Vector3>& connectors,
                               const engine::Vector3& loadCentre) {
  const int h = std::min<int>(static_cast<int>(heads.size()), kMaxHeads);
  const int c = std::min<int>(static_cast<int>(connectors.size()), kMaxConnectors);
  const int k = std::min(h, c);
  if (k == 0) return {};

  // Every k-subset of the connectors, as a bit mask; the best by balance, then by spread.
  unsigned best = 0;
  float bestImbalance = std::numeric_limits<float>::max();
  float bestSpread = -1.f;
  for (unsigned mask = 0; mask < (1u << c); ++mask) {
    if (std::popcount(mask) != k) continue;
    engine::Vector3 centroid(0.f);
    for (int i = 0; i < c; ++i)
      if (mask & (1u << i)) centroid += connectors[i];
    centroid /= static_cast<float>(k);
    float spread = 0.f;
    for (int i = 0; i < c; ++i)
      if (mask & (1u << i)) spread += GroundDistance(connectors[i], centroid);
    const float imbalance = GroundDistance(centroid, loadCentre);
    const bool better = imbalance < bestImbalance - kBalanceTolerance ||
                        (imbalance <= bestImbalance + kBalanceTolerance && spread > bestSpread + 1e-4f);
    if (better) {
      best = mask;
      bestImbalance = imbalance;
      bestSpread = spread;
    }
  }
  std::vector<int> chosen;
  for (int i = 0; i < c; ++i)
    if (best & (1u << i)) chosen.push_back(i);

  // Heads onto the chosen connectors: the pairing of k heads out of h with the shortest total drag.
  std::vector<int> order(h);
  std::iota(order.begin(), order.end(), 0);
  std::vector<Pick> bestPicks;
  float bestLength = std::numeric_limits<float>::max();
  do {
    float length = 0.f;
    for (int i = 0; i < k; ++i) length += GroundDistance(heads[order[i]], connectors[chosen[i]]);
    if (length < bestLength - 1e-4f) {
      bestLength = length;
      bestPicks.clear();
      for (int i = 0; i < k; ++i) bestPicks.push_back({order[i], chosen[i]});
    }
  } while (std::next_permutation(order.begin(), order.end()));
  return bestPicks;
}

std::vector<Pick> LosePlacement(const std::vector<engine::Vector3>& heads, const std::vector<engine::Vector3>& connectors,
                                const engine::Vector3& loadCentre) {
  if (heads.empty() || connectors.empty()) return {};
  int far = 0;
  for (int i = 1; i < static_cast<int>(connectors.size()); ++i)
    if (GroundDistance(connectors[i], loadCentre) > GroundDistance(connectors[far], loadCentre) + 1e-4f) far = i;
  int near = 0;
  for (int i = 1; i < static_cast<int>(heads.size()); ++i)
    if (GroundDistance(heads[i], connectors[far]) < GroundDistance(heads[near], connectors[far]) - 1e-4f) near = i;
  return {{near, far}};
}

}  // namespace Project::Scripts::Bot

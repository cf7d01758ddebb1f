/*
 * Turns head and connector positions into index pairs that say which head is dragged where. Most
 * of the placements first choose connectors by their own rule and then leave the heads to
 * ShortestPairing, which tries every order; the nearest, random and losing placements pair heads
 * themselves. The functions keep no state between calls, and the same input gives the same picks.
 * Comparisons carry a small margin, so that rounding does not decide between near-equal distances.
 * Empty heads or connectors give an empty result.
 */
#include "game/bot/Placement.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cmath>
#include <limits>
#include <numeric>

namespace Project::Scripts::Bot {

namespace {

// Height (y) is left out, so a connector high above a head counts as near when it is straight
// above it.
float PlanarDistance(const engine::Vector3& a, const engine::Vector3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

// Balance within this many units counts as equal, so that the spread decides between sets that
// differ only by float rounding.
constexpr float kBalanceTolerance = 0.05f;

// Heads onto the chosen connectors: the pairing of |chosen| heads out of the first kMaxHeads with
// the shortest total drag.
std::vector<Pick> ShortestPairing(const std::vector<engine::Vector3>& heads, const std::vector<engine::Vector3>& connectors,
                                  const std::vector<int>& chosen) {
  // The cap keeps the search small: six heads have 720 orders.
  const int h = std::min<int>(static_cast<int>(heads.size()), kMaxHeads);
  const int k = std::min<int>(h, static_cast<int>(chosen.size()));
  std::vector<int> order(h);
  // next_permutation visits all orders only when it starts from the sorted one, which iota
  // provides.
  std::iota(order.begin(), order.end(), 0);
  std::vector<Pick> bestPicks;
  float bestLength = std::numeric_limits<float>::max();
  do {
    float length = 0.f;
    // Only the first k entries of an order are used. With more heads than connectors, orders that
    // differ in the unused tail give the same length, and the strict test below keeps the first of
    // them.
    for (int i = 0; i < k; ++i) length += PlanarDistance(heads[order[i]], connectors[chosen[i]]);
    if (length < bestLength - 1e-4f) {
      bestLength = length;
      bestPicks.clear();
      for (int i = 0; i < k; ++i) bestPicks.push_back({order[i], chosen[i]});
    }
  } while (std::next_permutation(order.begin(), order.end()));
  return bestPicks;
}

engine::Vector3 Middle(const std::vector<engine::Vector3>& points) {
  engine::Vector3 sum(0.f);
  for (const auto& p : points) sum += p;
  return points.empty() ? sum : sum / static_cast<float>(points.size());
}

}  // namespace

std::vector<Pick> WinPlacement(const std::vector<engine::Vector3>& heads, const std::vector<engine::Vector3>& connectors,
                               const engine::Vector3& loadCentre) {
  const int h = std::min<int>(static_cast<int>(heads.size()), kMaxHeads);
  const int c = std::min<int>(static_cast<int>(connectors.size()), kMaxConnectors);
  const int k = std::min(h, c);
  // Also keeps the centroid below from being divided by zero.
  if (k == 0) return {};

  // Every k-subset of the connectors, as a bit mask; the best by balance, then by spread.
  unsigned best = 0;
  float bestImbalance = std::numeric_limits<float>::max();
  float bestSpread = -1.f;
  // At most 1024 masks with ten connectors; those without exactly k bits are skipped.
  for (unsigned mask = 0; mask < (1u << c); ++mask) {
    if (std::popcount(mask) != k) continue;
    engine::Vector3 centroid(0.f);
    for (int i = 0; i < c; ++i)
      if (mask & (1u << i)) centroid += connectors[i];
    centroid /= static_cast<float>(k);
    float spread = 0.f;
    for (int i = 0; i < c; ++i)
      if (mask & (1u << i)) spread += PlanarDistance(connectors[i], centroid);
    const float imbalance = PlanarDistance(centroid, loadCentre);
    // With a best imbalance of 1.00, a set at 0.94 replaces it outright, while sets at 0.97 or
    // 1.04 replace it only if they are spread wider. The first set always wins, since the starting
    // imbalance is the largest float.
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

  return ShortestPairing(heads, connectors, chosen);
}

std::vector<Pick> LosePlacement(const std::vector<engine::Vector3>& heads, const std::vector<engine::Vector3>& connectors,
                                const engine::Vector3& loadCentre) {
  if (heads.empty() || connectors.empty()) return {};
  // The connector must be settled first, because the head is then chosen by its distance to that
  // connector. Ties keep the lower index in both loops.
  int far = 0;
  for (int i = 1; i < static_cast<int>(connectors.size()); ++i)
    if (PlanarDistance(connectors[i], loadCentre) > PlanarDistance(connectors[far], loadCentre) + 1e-4f) far = i;
  int near = 0;
  for (int i = 1; i < static_cast<int>(heads.size()); ++i)
    if (PlanarDistance(heads[i], connectors[far]) < PlanarDistance(heads[near], connectors[far]) - 1e-4f) near = i;
  return {{near, far}};
}

// Greedy: each round takes the closest pair still free, which need not give the shortest total.
// With heads at x 0 and 3 and connectors at 2 and 10, it pairs 3 with 2 and then 0 with 10, 11
// units in all, where the other pairing takes 9.
std::vector<Pick> NearestPlacement(const std::vector<engine::Vector3>& heads, const std::vector<engine::Vector3>& connectors) {
  std::vector<bool> headUsed(heads.size()), connectorUsed(connectors.size());
  std::vector<Pick> picks;
  for (;;) {
    int bh = -1, bc = -1;
    float best = std::numeric_limits<float>::max();
    for (int i = 0; i < static_cast<int>(heads.size()); ++i)
      for (int j = 0; j < static_cast<int>(connectors.size()); ++j) {
        if (headUsed[i] || connectorUsed[j]) continue;
        const float d = PlanarDistance(heads[i], connectors[j]);
        if (d < best - 1e-4f) {
          best = d;
          bh = i;
          bc = j;
        }
      }
    // No free pair was found, so the heads or the connectors have run out.
    if (bh < 0) return picks;
    headUsed[bh] = connectorUsed[bc] = true;
    picks.push_back({bh, bc});
  }
}

std::vector<Pick> SingleRopePlacement(const std::vector<engine::Vector3>& heads,
                                      const std::vector<engine::Vector3>& connectors, bool onEnd) {
  if (heads.empty() || connectors.empty()) return {};
  const engine::Vector3 middle = Middle(connectors);
  int pick = 0;
  for (int i = 1; i < static_cast<int>(connectors.size()); ++i) {
    const float d = PlanarDistance(connectors[i], middle), b = PlanarDistance(connectors[pick], middle);
    if (onEnd ? d > b + 1e-4f : d < b - 1e-4f) pick = i;
  }
  // With a single connector chosen, the pairing comes down to the nearest of the first kMaxHeads
  // heads.
  return ShortestPairing(heads, connectors, {pick});
}

std::vector<Pick> LeftPlacement(const std::vector<engine::Vector3>& heads, const std::vector<engine::Vector3>& connectors,
                                const std::vector<float>& screenX) {
  // screenX runs parallel to connectors; the shorter of the two bounds the indices, so neither is
  // read past its end.
  std::vector<int> order(std::min(connectors.size(), screenX.size()));
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return screenX[a] < screenX[b] - 1e-3f; });
  order.resize(std::min(order.size(), std::min<std::size_t>(heads.size(), kMaxHeads)));
  return ShortestPairing(heads, connectors, order);
}

std::vector<Pick> RandomPlacement(const std::vector<engine::Vector3>& heads,
                                  const std::vector<engine::Vector3>& connectors, unsigned long long seed) {
  // A small generator of its own (splitmix64) so that a seed places the same on every platform.
  auto next = [state = seed]() mutable {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  };
  std::vector<int> cs(connectors.size()), hs(std::min<std::size_t>(heads.size(), kMaxHeads));
  std::iota(cs.begin(), cs.end(), 0);
  std::iota(hs.begin(), hs.end(), 0);
  // Fisher-Yates shuffle from the back: with three connectors, slot 2 swaps with one of 0 to 2,
  // then slot 1 with one of 0 to 1. Connectors draw before heads from the same generator, so
  // swapping these two loops would change what every seed places.
  for (std::size_t i = cs.size(); i > 1; --i) std::swap(cs[i - 1], cs[next() % i]);
  for (std::size_t i = hs.size(); i > 1; --i) std::swap(hs[i - 1], hs[next() % i]);
  std::vector<Pick> picks;
  // Pairs are taken as drawn, without looking at the drag length.
  for (std::size_t i = 0; i < std::min(cs.size(), hs.size()); ++i) picks.push_back({hs[i], cs[i]});
  return picks;
}

}  // namespace Project::Scripts::Bot

#pragma once
// Where the autoplay bot puts the rope heads, worked out from the level's layout alone (positions
// on the ground plane, x and z): which head goes onto which connector.
//
// Win: as many ropes as there are heads (or connectors, if fewer), on the connectors whose centre
// lies closest to the load's centre of mass, so that the stretcher hangs level; between sets as
// well balanced, the one spread widest (ropes far apart hold the stretcher against tipping). Heads
// go to those connectors in the pairing that drags them the shortest way in all.
// Lose: one rope, on the connector farthest from the load's centre, from the head nearest to it:
// the stretcher hangs from one end and the character slides off.
#include "engine/core/Math.h"

#include <vector>

namespace Project::Scripts::Bot {

struct Pick {
  int head = 0;       // index into the heads given
  int connector = 0;  // index into the connectors given
  bool operator==(const Pick&) const = default;
};

// Sets of connectors are searched exhaustively, so the counts are bounded: a level with more than
// kMaxConnectors connectors or kMaxHeads heads is planned on the first ones only.
inline constexpr int kMaxConnectors = 10;
inline constexpr int kMaxHeads = 6;

std::vector<Pick> WinPlacement(const std::vector<engine::Vector3>& heads, const std::vector<engine::Vector3>& connectors,
                               const engine::Vector3& loadCentre);
std::vector<Pick> LosePlacement(const std::vector<engine::Vector3>& heads, const std::vector<engine::Vector3>& connectors,
                                const engine::Vector3& loadCentre);

// The naive players a level should beat (the strategy suite, Strategies.h), each a placement that a
// new player might try without weighing the load:
//   nearest: every head onto the free connector nearest to it (the closest pair first);
//   single rope on the middle: one head, onto the connector nearest the connectors' middle;
//   single rope on an end: one head, onto the connector farthest from the connectors' middle;
//   left: as many ropes as heads, on the connectors farthest left on the screen (screenX);
//   random: as many ropes as heads, on connectors drawn by a generator seeded with `seed`.
// Heads go onto the chosen connectors in the pairing that drags them the shortest way in all.
std::vector<Pick> NearestPlacement(const std::vector<engine::Vector3>& heads, const std::vector<engine::Vector3>& connectors);
std::vector<Pick> SingleRopePlacement(const std::vector<engine::Vector3>& heads,
                                      const std::vector<engine::Vector3>& connectors, bool onEnd);
std::vector<Pick> LeftPlacement(const std::vector<engine::Vector3>& heads, const std::vector<engine::Vector3>& connectors,
                                const std::vector<float>& screenX);
std::vector<Pick> RandomPlacement(const std::vector<engine::Vector3>& heads,
                                  const std::vector<engine::Vector3>& connectors, unsigned long long seed);

}  // namespace Project::Scripts::Bot

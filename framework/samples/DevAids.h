#pragma once
// Two development aids of the game.
//   DebugPath: its children, in order, are the way points of a path; the path is the red lines
//              between each child and the next (none with fewer than two children). There is no
//              editor to draw them in, so they are kept as segments for debug views and tests.
//   Dev:       a marker with no operations.
#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"

#include <utility>
#include <vector>

namespace Project::Scripts {

class DebugPath : public engine::Behaviour {
 public:
  struct Segment {
    engine::Vector3 from, to;
    engine::Color color;
  };
  // The lines between consecutive children's world positions, now.
  std::vector<Segment> Segments() const;
};

class Dev : public engine::Behaviour {};

}  // namespace Project::Scripts

#include "framework/samples/DevAids.h"

#include "engine/core/Transform.h"

namespace Project::Scripts {

std::vector<DebugPath::Segment> DebugPath::Segments() const {
  std::vector<Segment> out;
  const engine::Transform& t = transform();
  for (int i = 1; i < t.childCount(); ++i)
    out.push_back({t.GetChild(i - 1)->position(), t.GetChild(i)->position(), engine::Color(1, 0, 0, 1)});
  return out;
}

}  // namespace Project::Scripts

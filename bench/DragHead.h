// Drags a rope head over a connector through the head's own API, as the input routine does (a
// screen point each frame), and drops it there. `frame` runs one frame of the world.
#pragma once

#include "engine/render/Camera.h"
#include "game/rope/Connector.h"
#include "game/rope/RopeHead.h"

#include <cmath>

namespace bench {

template <typename RunFrame>
void DragAndDrop(Project::Scripts::Rope::RopeHead& head, Project::Scripts::Connector& connector, RunFrame&& frame) {
  head.StartMove();
  for (int i = 0; i < 240; ++i) {
    const engine::Vector3 p = head.transform().position(), c = connector.transform().position();
    if (std::hypot(p.x - c.x, p.z - c.z) < 0.05f) break;
    const engine::Vector3 s = engine::Camera::main()->WorldToScreenPoint(engine::Vector3(c.x, p.y, c.z));
    head.MoveToward({s.x, s.y});
    frame();
  }
  frame();
  frame();
  head.EndMove();
}

}  // namespace bench

#pragma once
// The samples' movement: one unit per second along a world axis.
#include "engine/core/Math.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

namespace Template::Samples {

inline const engine::Vector3 kUp{0, 1, 0}, kDown{0, -1, 0}, kLeft{-1, 0, 0}, kRight{1, 0, 0};

inline void MoveAlong(engine::Transform& t, const engine::Vector3& direction) {
  t.SetPosition(t.position() + direction * engine::Time::deltaTime());
}

}  // namespace Template::Samples

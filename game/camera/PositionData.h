#pragma once
// One stored camera pose: which pose it is, its world Euler angles (degrees) and world position.
// In content: { "PositionId": "Connect", "Rotation": [8, -90, 0], "Position": [15, 6.4, 0] }.
#include "engine/content/FieldTable.h"
#include "engine/core/Math.h"
#include "game/camera/CameraPositionId.h"

namespace Project::Scripts::Cam {

struct PositionData {
  CameraPositionId PositionId = CameraPositionId::Start;
  engine::Vector3 Rotation{0.f};
  engine::Vector3 Position{0.f};
  bool operator==(const PositionData&) const = default;
};

}  // namespace Project::Scripts::Cam

namespace engine::content {
// A pose as a JSON object with the three keys above; a missing key keeps its default, an unknown
// key or a non-finite number is a content error.
template <>
struct Codec<Project::Scripts::Cam::PositionData> {
  static void Read(Project::Scripts::Cam::PositionData& out, const Json& v, ReadContext& ctx);
  static Json Write(const Project::Scripts::Cam::PositionData& p);
  static void Write(const Project::Scripts::Cam::PositionData& p, Json& out);
};
}  // namespace engine::content

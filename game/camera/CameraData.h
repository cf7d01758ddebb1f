#pragma once
// The game camera's asset (content/configs/CameraData.json): its stored poses and the three offsets
// of the flight and of the fall.
//   CameraMoveOffset           followed body's position − camera position while following the flight
//   CameraRotateOffset         added to the watched body's position: the point the flying camera looks at
//   CameraCharacterMoveOffset  added to the falling part's position: where the camera goes after a loss
//   Positions                  the stored poses, at most one per id when kept through SetPosition
#include "engine/content/Asset.h"
#include "engine/content/FieldTable.h"
#include "game/camera/PositionData.h"

#include <vector>

namespace Project::Scripts::Cam {

class CameraData : public engine::Asset {
 public:
  static const engine::content::FieldTable& Fields();

  // The first stored pose with this id; without one, the first stored pose. Throws
  // std::out_of_range when nothing is stored.
  const PositionData& GetPosition(CameraPositionId cameraPositionId) const;
  // Removes every stored pose with this id, then appends the new one.
  void SetPosition(CameraPositionId positionId, const engine::Vector3& rotation, const engine::Vector3& position);

  engine::Vector3 CameraMoveOffset{0.f};
  engine::Vector3 CameraRotateOffset{0.f};
  engine::Vector3 CameraCharacterMoveOffset{0.f};
  std::vector<PositionData> Positions;
};

}  // namespace Project::Scripts::Cam

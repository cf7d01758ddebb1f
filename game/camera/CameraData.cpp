#include "game/camera/CameraData.h"

#include "engine/content/Json.h"

#include <algorithm>
#include <stdexcept>

namespace engine::content {

void Codec<Project::Scripts::Cam::PositionData>::Read(Project::Scripts::Cam::PositionData& out, const Json& v,
                                                      ReadContext& ctx) {
  if (!v.is_object()) ctx.FailExpected(v, "a pose object {\"PositionId\", \"Rotation\", \"Position\"}");
  ctx.CheckKeys(v, {"PositionId", "Rotation", "Position"});
  if (auto it = v.find("PositionId"); it != v.end())
    Codec<Project::Scripts::Cam::CameraPositionId>::Read(out.PositionId, *it, ctx);
  if (auto it = v.find("Rotation"); it != v.end()) Codec<engine::Vector3>::Read(out.Rotation, *it, ctx);
  if (auto it = v.find("Position"); it != v.end()) Codec<engine::Vector3>::Read(out.Position, *it, ctx);
}

Json Codec<Project::Scripts::Cam::PositionData>::Write(const Project::Scripts::Cam::PositionData& p) {
  return Json{{"PositionId", Codec<Project::Scripts::Cam::CameraPositionId>::Write(p.PositionId)},
              {"Rotation", Codec<engine::Vector3>::Write(p.Rotation)},
              {"Position", Codec<engine::Vector3>::Write(p.Position)}};
}

void Codec<Project::Scripts::Cam::PositionData>::Write(const Project::Scripts::Cam::PositionData& p, Json& out) { out = Write(p); }

}  // namespace engine::content

namespace Project::Scripts::Cam {

const engine::content::FieldTable& CameraData::Fields() {
  using engine::content::Field;
  static const auto table = engine::content::FieldTable::Of<CameraData>({
      HELI_FIELD(CameraData, CameraMoveOffset),
      HELI_FIELD(CameraData, CameraRotateOffset),
      HELI_FIELD(CameraData, CameraCharacterMoveOffset),
      HELI_FIELD(CameraData, Positions),
  });
  return table;
}

const PositionData& CameraData::GetPosition(CameraPositionId cameraPositionId) const {
  for (const PositionData& p : Positions)
    if (p.PositionId == cameraPositionId) return p;
  if (Positions.empty()) throw std::out_of_range("CameraData " + path() + " holds no camera pose");
  return Positions.front();
}

void CameraData::SetPosition(CameraPositionId positionId, const engine::Vector3& rotation,
                             const engine::Vector3& position) {
  std::erase_if(Positions, [positionId](const PositionData& p) { return p.PositionId == positionId; });
  Positions.push_back(PositionData{positionId, rotation, position});
}

}  // namespace Project::Scripts::Cam

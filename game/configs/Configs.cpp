#include "engine/content/FieldTable.h"
#include "game/configs/GeneralConfigs.h"
#include "game/configs/HelicopterConfigs.h"
#include "game/configs/LevelPositions.h"
#include "game/configs/RopeInstData.h"

namespace Project::Scripts::Configs::SObjects {

using engine::content::Field;
using engine::content::FieldTable;

const FieldTable& GeneralConfigs::Fields() {
  using C = GeneralConfigs;
  static const auto table = FieldTable::Of<C>({
      HELI_FIELD(C, ResetRopeSpeed),
      HELI_FIELD(C, RopeHeadSpeed),
      HELI_FIELD(C, HeadUpOffset),
      HELI_FIELD(C, SnapRadius),
      HELI_FIELD(C, RigidbodyMass),
      HELI_FIELD(C, RigidbodyDrag),
      HELI_FIELD(C, RigidbodyAngularDrag),
      HELI_FIELD(C, ElongationSpeed),
      HELI_FIELD(C, ElongationSrain),
      HELI_FIELD(C, ShorteningSpeed),
      HELI_FIELD(C, ShorteningSrain),
      HELI_FIELD(C, MinRopeLength),
      HELI_FIELD(C, CameraStartMove),
      HELI_FIELD(C, CameraStartRotate),
      HELI_FIELD(C, CameraConnectMove),
      HELI_FIELD(C, CameraConnectRotate),
      HELI_FIELD(C, StartFollowSpeed),
      HELI_FIELD(C, FollowSpeed),
      HELI_FIELD(C, MoveFollowType),
      HELI_FIELD(C, RotateFollowType),
      HELI_FIELD(C, AttachMaterial),
      HELI_FIELD(C, FlyMaterial),
  });
  return table;
}

const FieldTable& HelicopterConfigs::Fields() {
  using C = HelicopterConfigs;
  static const auto table = FieldTable::Of<C>({
      HELI_FIELD(C, HelicopterAcceleration),
      HELI_FIELD(C, HelicopterStartFlyTime),
      HELI_FIELD(C, ChangeDirectionTime),
      HELI_FIELD(C, PressedFlyDirection),
      HELI_FIELD(C, PressedRotation),
      HELI_FIELD(C, PressedHelicopterMoveSpeed),
      HELI_FIELD(C, FreeFlyDirection),
      HELI_FIELD(C, FreeRotation),
      HELI_FIELD(C, FreeHelicopterMoveSpeed),
  });
  return table;
}

const FieldTable& RopeInstData::Fields() {
  using C = RopeInstData;
  static const auto table = FieldTable::Of<C>({
      HELI_FIELD(C, Material),
      HELI_FIELD(C, Section),
      HELI_FIELD(C, ThicknessScale),
  });
  return table;
}

}  // namespace Project::Scripts::Configs::SObjects

namespace Project::Scripts::General {

const engine::content::FieldTable& LevelPositions::Fields() {
  static const auto table = engine::content::FieldTable::Of<LevelPositions>(
      &Template::Scripts::DI::InjectedMono::Fields(),
      {
          HELI_FIELD(LevelPositions, HelicopterStretcherPosition),
          HELI_FIELD(LevelPositions, BezierPath),
      });
  return table;
}

}  // namespace Project::Scripts::General

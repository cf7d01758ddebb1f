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
      Field("ResetRopeSpeed", &C::ResetRopeSpeed),
      Field("RopeHeadSpeed", &C::RopeHeadSpeed),
      Field("HeadUpOffset", &C::HeadUpOffset),
      Field("RigidbodyMass", &C::RigidbodyMass),
      Field("RigidbodyDrag", &C::RigidbodyDrag),
      Field("RigidbodyAngularDrag", &C::RigidbodyAngularDrag),
      Field("ElongationSpeed", &C::ElongationSpeed),
      Field("ElongationSrain", &C::ElongationSrain),
      Field("ShorteningSpeed", &C::ShorteningSpeed),
      Field("ShorteningSrain", &C::ShorteningSrain),
      Field("MinRopeLength", &C::MinRopeLength),
      Field("CameraStartMove", &C::CameraStartMove),
      Field("CameraStartRotate", &C::CameraStartRotate),
      Field("CameraConnectMove", &C::CameraConnectMove),
      Field("CameraConnectRotate", &C::CameraConnectRotate),
      Field("StartFollowSpeed", &C::StartFollowSpeed),
      Field("FollowSpeed", &C::FollowSpeed),
      Field("MoveFollowType", &C::MoveFollowType),
      Field("RotateFollowType", &C::RotateFollowType),
      Field("AttachMaterial", &C::AttachMaterial),
      Field("FlyMaterial", &C::FlyMaterial),
  });
  return table;
}

const FieldTable& HelicopterConfigs::Fields() {
  using C = HelicopterConfigs;
  static const auto table = FieldTable::Of<C>({
      Field("HelicopterAcceleration", &C::HelicopterAcceleration),
      Field("HelicopterStartFlyTime", &C::HelicopterStartFlyTime),
      Field("ChangeDirectionTime", &C::ChangeDirectionTime),
      Field("PressedFlyDirection", &C::PressedFlyDirection),
      Field("PressedRotation", &C::PressedRotation),
      Field("PressedHelicopterMoveSpeed", &C::PressedHelicopterMoveSpeed),
      Field("FreeFlyDirection", &C::FreeFlyDirection),
      Field("FreeRotation", &C::FreeRotation),
      Field("FreeHelicopterMoveSpeed", &C::FreeHelicopterMoveSpeed),
  });
  return table;
}

const FieldTable& RopeInstData::Fields() {
  using C = RopeInstData;
  static const auto table = FieldTable::Of<C>({
      Field("Material", &C::Material),
      Field("Section", &C::Section),
      Field("ThicknessScale", &C::ThicknessScale),
  });
  return table;
}

}  // namespace Project::Scripts::Configs::SObjects

namespace Project::Scripts::General {

const engine::content::FieldTable& LevelPositions::Fields() {
  static const auto table = engine::content::FieldTable::Of<LevelPositions>(
      &Template::Scripts::DI::InjectedMono::Fields(),
      {
          engine::content::Field("HelicopterStretcherPosition", &LevelPositions::HelicopterStretcherPosition),
          engine::content::Field("BezierPath", &LevelPositions::BezierPath),
      });
  return table;
}

}  // namespace Project::Scripts::General

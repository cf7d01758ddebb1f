#pragma once
// Tuning of the ropes, the rope heads, the stretcher's flying body and the camera, shared by every
// level scene (content/configs/GeneralConfigs.json). Plain data: readers go through
// SystemConfigs->GeneralConfigs at the moment they need a value, so a change made while a level runs
// takes effect at the next read. The defaults below are the reference values.
#include "engine/content/Asset.h"
#include "engine/content/FieldTable.h"
#include "engine/physics/PhysicsMaterial.h"
#include "game/configs/FollowType.h"

namespace Project::Scripts::Configs::SObjects {

class GeneralConfigs : public engine::Asset {
 public:
  static const engine::content::FieldTable& Fields();

  // Rope heads.
  float ResetRopeSpeed = 10;  // rest-length shrink rate while a rope resets or tightens (units/s)
  float RopeHeadSpeed = 50;   // a dragged head moves at most RopeHeadSpeed × physics step per drag step
  float HeadUpOffset = 1.7f;  // height of a dragged head above its rest height
  // A head dropped within this distance (across the ground, height aside) of a free connector
  // attaches to the nearest such connector, touched or not; the connector's highlight shows it.
  float SnapRadius = 1.0f;
  // Stretcher body, from the first fly-button signal on.
  float RigidbodyMass = 100;
  float RigidbodyDrag = 1;
  float RigidbodyAngularDrag = 2;
  // Rope length while dragged.
  float ElongationSpeed = 30;     // base pay-out rate of a stretched rope (units/s)
  float ElongationSrain = 1.07f;  // strain above which a dragged rope pays out
  float ShorteningSpeed = 40;     // reel-in rate of a slack rope (units/s)
  float ShorteningSrain = 1.05f;  // strain below which a dragged rope reels in
  float MinRopeLength = 0.1f;     // rest length below which a rope is never shortened
  // Camera.
  float CameraStartMove = 2;
  float CameraStartRotate = 2;
  float CameraConnectMove = 2;  // also the wait before the tutorial cursor shows
  float CameraConnectRotate = 2;
  float StartFollowSpeed = 0.25f;  // reserved
  float FollowSpeed = 0.2f;
  Cam::FollowType MoveFollowType = Cam::FollowType::Helicopter;
  Cam::FollowType RotateFollowType = Cam::FollowType::Stretcher;
  // Materials of the stretcher's collider while attaching and in flight.
  engine::Ref<engine::PhysicsMaterial> AttachMaterial;
  engine::Ref<engine::PhysicsMaterial> FlyMaterial;
};

}  // namespace Project::Scripts::Configs::SObjects

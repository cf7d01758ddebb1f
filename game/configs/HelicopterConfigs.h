#pragma once
// Tuning of the helicopter's flight (content/configs/HelicopterConfigs.json): per mode (fly button
// held or released) a flight direction, a target lean and a target speed. Read at each use.
#include "engine/content/Asset.h"
#include "engine/content/FieldTable.h"
#include "engine/core/Math.h"

namespace Project::Scripts::Configs::SObjects {

class HelicopterConfigs : public engine::Asset {
 public:
  static const engine::content::FieldTable& Fields();

  float HelicopterAcceleration = 1;    // easing rate of the speed toward the target speed
  float HelicopterStartFlyTime = 0.5f;  // longest close-in of the camera when the flight starts
  float ChangeDirectionTime = 1;        // length of the start-of-flight phase (s)
  // Held: y and z are the flight direction; x is the sideways drift of the start-of-flight phase.
  engine::Vector3 PressedFlyDirection{-0.3f, 1.f, 0.f};
  engine::Vector3 PressedRotation{20.f, 0.f, 0.f};
  float PressedHelicopterMoveSpeed = 8;
  // Released: y and z are the flight direction (also after the finish); x does not move it.
  engine::Vector3 FreeFlyDirection{-0.7f, 1.f, 0.f};
  engine::Vector3 FreeRotation{5.f, 0.f, 0.f};
  float FreeHelicopterMoveSpeed = 2;
};

}  // namespace Project::Scripts::Configs::SObjects

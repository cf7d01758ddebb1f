#pragma once
// Hands the scene camera to any behaviour through an In field: the camera component on this
// behaviour's own object, filled by Get.
#include "engine/content/FieldTable.h"
#include "engine/render/Camera.h"
#include "framework/di/SingleMono.h"

namespace Template::Scripts::DI::Utils {

class CameraHandler : public SingleMono {
 public:
  static const engine::content::FieldTable& Fields();

  engine::Ref<engine::Camera> Camera;
};

}  // namespace Template::Scripts::DI::Utils

#include "game/camera/CameraRegistration.h"

#include "engine/content/Registry.h"
#include "game/camera/CameraData.h"
#include "game/camera/CameraHandler.h"

namespace Project {

void RegisterCameraTypes() {
  auto& r = engine::content::ComponentRegistry::Instance();
  r.RegisterAsset<Scripts::Cam::CameraData>("Project::Scripts::Cam::CameraData");
  r.Register<Scripts::Cam::CameraHandler>("Project::Scripts::Cam::CameraHandler");
  r.Method<Scripts::Cam::CameraHandler>("SetCameraData", &Scripts::Cam::CameraHandler::SetCameraData);
  r.Method<Scripts::Cam::CameraHandler>("SetHelicopterOffset", &Scripts::Cam::CameraHandler::SetHelicopterOffset);
}

}  // namespace Project

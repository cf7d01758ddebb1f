#include "framework/utils/UtilsRegistration.h"

#include "engine/content/Registry.h"
#include "framework/utils/BasicCameraController.h"
#include "framework/utils/GradientObject.h"
#include "framework/utils/RoundMesh.h"

namespace Template::Scripts::Utils {

void RegisterUtilsTypes() {
  auto& r = engine::content::ComponentRegistry::Instance();
  r.Register<BasicCameraController>();
  r.Register<RoundMesh>();
  r.Register<RoundMeshV2>();
  r.RegisterAsset<GradientSkybox::GradientObject>();
}

}  // namespace Template::Scripts::Utils

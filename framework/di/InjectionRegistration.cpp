#include "framework/di/InjectionRegistration.h"

#include "engine/content/Registry.h"
#include "framework/di/CameraHandler.h"
#include "framework/di/InjectCameraInCanvas.h"
#include "framework/di/InjectedMono.h"
#include "framework/di/MonoDI.h"
#include "framework/di/SingleMono.h"

namespace Template::Scripts::DI {

void RegisterInjectionTypes() {
  auto& r = engine::content::ComponentRegistry::Instance();
  r.Register<MonoDI>();
  r.Register<InjectedMono>();
  r.Register<SingleMono>();
  r.Register<Utils::CameraHandler>();
  r.Register<Utils::InjectCameraInCanvas>();
}

}  // namespace Template::Scripts::DI

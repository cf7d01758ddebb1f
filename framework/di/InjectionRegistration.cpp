#include "framework/di/InjectionRegistration.h"

#include "engine/content/Registry.h"
#include "framework/di/CameraHandler.h"
#include "framework/di/InjectedMono.h"
#include "framework/di/MonoDI.h"
#include "framework/di/SingleMono.h"
#include "framework/runtime/WaitSystem.h"
#include "framework/samples/di/InputSystem.h"
#include "framework/samples/di/PlayerController.h"
#include "framework/samples/di/GetRigidbody.h"
#include "framework/samples/di/PlayerMoveController.h"
#include "framework/samples/di/PlayerSingle.h"
#include "framework/samples/signals/InputSignalSystem.h"
#include "framework/samples/signals/PlayerSignalController.h"

namespace Template::Scripts::DI {

void RegisterInjectionTypes() {
  auto& r = engine::content::ComponentRegistry::Instance();
  r.Register<MonoDI>("Template::Scripts::DI::MonoDI");
  r.Register<InjectedMono>("Template::Scripts::DI::InjectedMono");
  r.Register<SingleMono>("Template::Scripts::DI::SingleMono");
  r.Register<Utils::CameraHandler>("Template::Scripts::DI::Utils::CameraHandler");
  r.Register<RuntimeUtils::WaitSystem>("Template::Scripts::RuntimeUtils::WaitSystem");

  r.Register<Samples::DI::InputSystem>("Template::Samples::DI::InputSystem");
  r.Register<Samples::DI::PlayerController>("Template::Samples::DI::PlayerController");
  r.Register<Samples::DI::PlayerMoveController>("Template::Samples::DI::PlayerMoveController");
  r.Register<Samples::DI::PlayerSingle>("Template::Samples::DI::PlayerSingle");
  r.Register<Samples::DI::GetRigidbody>("Template::Samples::DI::GetRigidbody");
  r.Register<Samples::Signals::InputSignalSystem>("Template::Samples::Signals::InputSignalSystem");
  r.Register<Samples::Signals::PlayerSignalController>("Template::Samples::Signals::PlayerSignalController");
}

}  // namespace Template::Scripts::DI

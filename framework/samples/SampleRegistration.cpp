#include "framework/samples/SampleRegistration.h"

#include "engine/content/Registry.h"
#include "framework/samples/DevAids.h"
#include "framework/samples/Example.h"
#include "framework/samples/MoneyExample.h"
#include "framework/samples/PoolController.h"
#include "framework/samples/PoolObjectMono.h"
#include "framework/samples/di/GetRigidbody.h"
#include "framework/samples/di/InputSystem.h"
#include "framework/samples/di/PlayerController.h"
#include "framework/samples/di/PlayerMoveController.h"
#include "framework/samples/di/PlayerSingle.h"
#include "framework/samples/signals/InputSignalSystem.h"
#include "framework/samples/signals/PlayerSignalController.h"
#include "framework/samples/ui/UiSampleAnimator.h"

namespace Template::Samples {

void RegisterSampleTypes() {
  auto& r = engine::content::ComponentRegistry::Instance();
  r.Register<Pool::PoolController>();
  r.Register<Pool::PoolObjectMono>();
  r.Register<DI::InputSystem>();
  r.Register<DI::PlayerController>();
  r.Register<DI::PlayerMoveController>();
  r.Register<DI::PlayerSingle>();
  r.Register<DI::GetRigidbody>();
  r.Register<Signals::InputSignalSystem>();
  r.Register<Signals::PlayerSignalController>();
  r.Register<UI::UiSampleAnimator>();
  r.Method<UI::UiSampleAnimator>("ToggleTarget", &UI::UiSampleAnimator::ToggleTarget);

  using Monetization::MoneyExample;
  r.Register<MoneyExample>();
  r.Method<MoneyExample>("OnIncrepemtnWith10", &MoneyExample::OnIncrepemtnWith10);
  r.Method<MoneyExample>("OnDecrementWith20", &MoneyExample::OnDecrementWith20);
  using Project::Scripts::Example::Example;
  r.Register<Example>();
  r.Method<Example>("OnWin", &Example::OnWin);
  r.Method<Example>("OnFail", &Example::OnFail);
  r.Register<Project::Scripts::DebugPath>();
  r.Register<Project::Scripts::Dev>();
}

}  // namespace Template::Samples

#include "framework/runtime/WaitSystem.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

#include <exception>
#include <utility>

namespace Template::Scripts::RuntimeUtils {

engine::RoutineHandle WaitSystem::WaitRoutine(float seconds, CallBack callBack) {
  return StartRoutine(WaitRoutine_internal(seconds, std::move(callBack)));
}

engine::RoutineHandle WaitSystem::WaitFrameRoutine(CallBack callBack) {
  return StartRoutine(WaitFrameRoutine_internal(std::move(callBack)));
}

engine::Routine WaitSystem::WaitRoutine_internal(float seconds, CallBack callBack) {
  co_await engine::WaitSeconds{seconds};
  ValidateAndInvokeCallBack(callBack);
}

engine::Routine WaitSystem::WaitFrameRoutine_internal(CallBack callBack) {
  co_await engine::WaitFrame{};
  ValidateAndInvokeCallBack(callBack);
}

void WaitSystem::ValidateAndInvokeCallBack(const CallBack& callBack) {
  if (!callBack.HasFunction()) {
    engine::log::error("{}: WaitSystem: a wait came due without a callback", gameObject().path());
    return;
  }
  if (!callBack.IsLive()) return;  // no target, or its target was destroyed
  try {
    callBack();
  } catch (const std::exception& e) {
    engine::log::error("{}", e.what());
  } catch (...) {
    engine::log::error("unknown exception");
  }
}

}  // namespace Template::Scripts::RuntimeUtils

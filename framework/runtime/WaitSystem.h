#pragma once
// The scene's service for delayed calls: runs a callback once, after some seconds of scaled game
// time or on the next frame. It sits on the system container object; every InjectedMono receives
// it through its WaitSystem field.
//
//   _routine = WaitSystem->WaitRoutine(3, {this, [this] { SignalBus->Fire(ShowHoldTutorial{.Enable = true}); }});
//   StopRoutine(_routine);   // cancels it: a stopped wait never calls its callback
//
// Each wait is a routine started on the wait system itself, so it ends with the wait system's object:
// deactivating or destroying it (a scene change) drops every pending wait without a call.
// - WaitRoutine(s, cb): the first step runs inside the call and suspends; cb runs on the first frame
//   at which s seconds of scaled time have passed — never within the call, even for s = 0 (then it
//   runs next frame). Time scale 0 holds seconds waits; 0.25 makes a 3 s wait last 12 s of real time.
// - WaitFrameRoutine(cb): cb runs on the next frame, whatever the time scale.
// - When a wait is due: a callback without a function is an error (logged, nothing called); one
//   without a target, or whose target has been destroyed, is skipped silently; an exception from the
//   callback is logged at error level as exactly its message and goes no further.
#include "engine/core/Behaviour.h"
#include "engine/routine/Routine.h"
#include "framework/signals/Callback.h"

namespace Template::Scripts::RuntimeUtils {

class WaitSystem : public engine::Behaviour {
 public:
  using CallBack = Template::Scripts::Callback<>;

  engine::RoutineHandle WaitRoutine(float seconds, CallBack callBack);
  engine::RoutineHandle WaitFrameRoutine(CallBack callBack);

 private:
  engine::Routine WaitRoutine_internal(float seconds, CallBack callBack);
  engine::Routine WaitFrameRoutine_internal(CallBack callBack);
  void ValidateAndInvokeCallBack(const CallBack& callBack);
};

}  // namespace Template::Scripts::RuntimeUtils

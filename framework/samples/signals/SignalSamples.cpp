#include "engine/input/Input.h"
#include "framework/samples/SampleMovement.h"
#include "framework/samples/signals/InputSignalData.h"
#include "framework/samples/signals/InputSignalSystem.h"
#include "framework/samples/signals/PlayerSignalController.h"
#include "framework/signals/SignalBus.h"

namespace Template::Samples::Signals {

using engine::Input;
using engine::KeyCode;

void InputSignalSystem::Update() {
  if (!Input::anyKey() || !SignalBus) return;
  InputSignalData data;
  data.SetIsUp(Input::GetKey(KeyCode::W));
  data.SetIsDown(Input::GetKey(KeyCode::S));
  data.SetIsRight(Input::GetKey(KeyCode::D));
  data.SetIsLeft(Input::GetKey(KeyCode::A));
  SignalBus->Fire(data);
}

void PlayerSignalController::Start() {
  if (SignalBus) SignalBus->Sub<&PlayerSignalController::OnInputData>(this);
}

void PlayerSignalController::OnInputData(InputSignalData obj) {
  if (obj.IsUp()) MoveAlong(transform(), kUp);
  if (obj.IsDown()) MoveAlong(transform(), kDown);
  if (obj.IsLeft()) MoveAlong(transform(), kLeft);
  if (obj.IsRight()) MoveAlong(transform(), kRight);
}

}  // namespace Template::Samples::Signals

#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "framework/di/Markers.h"
#include "framework/samples/SampleMovement.h"
#include "framework/samples/di/GetRigidbody.h"
#include "framework/samples/di/InputSystem.h"
#include "framework/samples/di/PlayerController.h"
#include "framework/samples/di/PlayerMoveController.h"
#include "framework/samples/di/PlayerSingle.h"

namespace Template::Samples::DI {

using engine::Input;
using engine::KeyCode;
using engine::content::Field;
using Template::Scripts::DI::Get;
using Template::Scripts::DI::In;

void InputSystem::Start() { inputData_ = std::make_unique<Template::Samples::DI::InputData>(); }

void InputSystem::Update() {
  if (!inputData_) return;
  inputData_->IsUp = Input::GetKey(KeyCode::W);
  inputData_->IsDown = Input::GetKey(KeyCode::S);
  inputData_->IsRight = Input::GetKey(KeyCode::D);
  inputData_->IsLeft = Input::GetKey(KeyCode::A);
}

void PlayerSingle::MoveUp() { MoveAlong(transform(), kUp); }
void PlayerSingle::MoveDown() { MoveAlong(transform(), kDown); }
void PlayerSingle::MoveLeft() { MoveAlong(transform(), kLeft); }
void PlayerSingle::MoveRight() { MoveAlong(transform(), kRight); }

const engine::content::FieldTable& PlayerController::Fields() {
  static const auto table = engine::content::FieldTable::Of<PlayerController>(
      &InjectedMono::Fields(), {HELI_FIELD(PlayerController, _inputSystem, In)});
  return table;
}

void PlayerController::Update() {
  const InputData* input = _inputSystem ? _inputSystem->InputData() : nullptr;
  if (!input) return;
  if (input->IsUp) MoveAlong(transform(), kUp);
  if (input->IsDown) MoveAlong(transform(), kDown);
  if (input->IsLeft) MoveAlong(transform(), kLeft);
  if (input->IsRight) MoveAlong(transform(), kRight);
}

const engine::content::FieldTable& PlayerMoveController::Fields() {
  static const auto table = engine::content::FieldTable::Of<PlayerMoveController>(
      &InjectedMono::Fields(), {
                                   HELI_FIELD(PlayerMoveController, _inputSystem, In),
                                   HELI_FIELD(PlayerMoveController, _player, In),
                               });
  return table;
}

void PlayerMoveController::Update() {
  const InputData* input = _inputSystem ? _inputSystem->InputData() : nullptr;
  if (!input || !_player) return;
  if (input->IsUp) _player->MoveUp();
  if (input->IsDown) _player->MoveDown();
  if (input->IsLeft) _player->MoveLeft();
  if (input->IsRight) _player->MoveRight();
}

const engine::content::FieldTable& GetRigidbody::Fields() {
  static const auto table = engine::content::FieldTable::Of<GetRigidbody>(
      &InjectedMono::Fields(), {HELI_FIELD(GetRigidbody, _rigidbody, Get)});
  return table;
}

void GetRigidbody::Start() {
  if (_rigidbody) engine::log::info("{}", _rigidbody->name());
}

}  // namespace Template::Samples::DI

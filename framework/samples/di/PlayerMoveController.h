#pragma once
// Injection sample: drives the scene's PlayerSingle by the injected input system's direction state.
#include "engine/content/FieldTable.h"
#include "framework/di/InjectedMono.h"
#include "framework/samples/di/InputSystem.h"
#include "framework/samples/di/PlayerSingle.h"

namespace Template::Samples::DI {

class PlayerMoveController : public Template::Scripts::DI::InjectedMono {
 public:
  static const engine::content::FieldTable& Fields();

 protected:
  void Update() override;

 private:
  engine::Ref<InputSystem> _inputSystem;
  engine::Ref<PlayerSingle> _player;
};

}  // namespace Template::Samples::DI

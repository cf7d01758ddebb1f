#pragma once
// Injection sample: moves its own object by the injected input system's direction state.
#include "engine/content/FieldTable.h"
#include "framework/di/InjectedMono.h"
#include "framework/samples/di/InputSystem.h"

namespace Template::Samples::DI {

class PlayerController : public Template::Scripts::DI::InjectedMono {
 public:
  static const engine::content::FieldTable& Fields();

 protected:
  void Update() override;

 private:
  engine::Ref<InputSystem> _inputSystem;
};

}  // namespace Template::Samples::DI

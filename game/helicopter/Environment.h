#pragma once
// The scrolling scenery: each time the helicopter moves, the scenery moves along _direction, fast
// (_speedButton) while the fly button is held and slowly (_speedFree) otherwise.
#include "engine/content/FieldTable.h"
#include "engine/core/Math.h"
#include "framework/di/InjectedMono.h"

namespace Project::Scripts::General {

class Environment : public Template::Scripts::DI::InjectedMono {
 public:
  static const engine::content::FieldTable& Fields();

  void Move(bool isButton);

 private:
  engine::Vector3 _direction{0.f};
  float _speedButton = 40;
  float _speedFree = 10;
};

}  // namespace Project::Scripts::General

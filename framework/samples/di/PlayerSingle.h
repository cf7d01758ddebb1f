#pragma once
// Injection sample: a SingleMono the container registers from anywhere in the scene; it moves its
// object one unit per second in the asked direction.
#include "framework/di/SingleMono.h"

namespace Template::Samples::DI {

class PlayerSingle : public Template::Scripts::DI::SingleMono {
 public:
  void MoveUp();
  void MoveDown();
  void MoveLeft();
  void MoveRight();
};

}  // namespace Template::Samples::DI

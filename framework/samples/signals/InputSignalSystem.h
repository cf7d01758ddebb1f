#pragma once
// Signal sample: every frame in which any key is held, fires an InputSignalData with the state of
// W (up), S (down), D (right) and A (left) over the container's signal bus.
#include "framework/di/InjectedMono.h"

namespace Template::Samples::Signals {

class InputSignalSystem : public Template::Scripts::DI::InjectedMono {
 protected:
  void Update() override;
};

}  // namespace Template::Samples::Signals

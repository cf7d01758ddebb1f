#pragma once
// Signal sample: subscribes to InputSignalData before its first frame and moves its object one unit
// per second in each direction the signal holds.
#include "framework/di/InjectedMono.h"
#include "framework/samples/signals/InputSignalData.h"

namespace Template::Samples::Signals {

class PlayerSignalController : public Template::Scripts::DI::InjectedMono {
 public:
  void OnInputData(InputSignalData obj);

 protected:
  void Start() override;
};

}  // namespace Template::Samples::Signals

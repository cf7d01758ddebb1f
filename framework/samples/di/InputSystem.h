#pragma once
// Injection sample: a plain behaviour on the container object that reads W, S, D, A every frame
// into its InputData, which it creates before its first frame.
#include "engine/core/Behaviour.h"
#include "framework/samples/di/InputData.h"

#include <memory>

namespace Template::Samples::DI {

class InputSystem : public engine::Behaviour {
 public:
  // nullptr before the first frame.
  Template::Samples::DI::InputData* InputData() const { return inputData_.get(); }

 protected:
  void Start() override;
  void Update() override;

 private:
  std::unique_ptr<Template::Samples::DI::InputData> inputData_;
};

}  // namespace Template::Samples::DI

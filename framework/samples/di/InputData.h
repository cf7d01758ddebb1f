#pragma once
// The keyboard's direction state as the injection sample reads it (W, S, D, A).
namespace Template::Samples::DI {

class InputData {
 public:
  bool IsUp = false;
  bool IsDown = false;
  bool IsRight = false;
  bool IsLeft = false;
};

}  // namespace Template::Samples::DI

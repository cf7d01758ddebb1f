#pragma once
// Signal sample: the keyboard's direction state (W, S, D, A), fired by InputSignalSystem.
#include "framework/signals/ISignal.h"

namespace Template::Samples::Signals {

class InputSignalSystem;

class InputSignalData : public Template::Scripts::Signal::ISignal {
 public:
  bool IsUp() const { return isUp_; }
  bool IsDown() const { return isDown_; }
  bool IsRight() const { return isRight_; }
  bool IsLeft() const { return isLeft_; }

 private:
  friend class InputSignalSystem;
  void SetIsUp(bool v) { isUp_ = v; }
  void SetIsDown(bool v) { isDown_ = v; }
  void SetIsRight(bool v) { isRight_ = v; }
  void SetIsLeft(bool v) { isLeft_ = v; }

  bool isUp_ = false;
  bool isDown_ = false;
  bool isRight_ = false;
  bool isLeft_ = false;
};

}  // namespace Template::Samples::Signals

#pragma once
// A small counter object of the framework: it keeps a start, an end, a step and the label it is
// for, and does nothing yet (UpdateStep is empty); nothing in the game creates one. The finish
// screen counts its earned amount up with a tween instead.
#include "engine/core/Object.h"
#include "engine/ui/Text.h"

#include <cstdint>
#include <sstream>

namespace Template::Scripts::Utils::Animation {

class CounterAnimationWithStep {
 public:
  CounterAnimationWithStep(std::int32_t start, std::int32_t end, std::int32_t step, engine::Ref<engine::ui::Text> text)
      : _start(start), _end(end), _time(step), _text(std::move(text)) {}

  void UpdateStep() {}

  std::int32_t start() const { return _start; }
  std::int32_t end() const { return _end; }
  std::int32_t step() const { return _time; }

 private:
  std::int32_t _start, _end, _time;
  std::ostringstream _builder;
  engine::Ref<engine::ui::Text> _text;
};

}  // namespace Template::Scripts::Utils::Animation

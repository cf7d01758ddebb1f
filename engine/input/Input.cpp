#include "engine/input/Input.h"

#include <fmt/format.h>

#include <stdexcept>

namespace engine {

namespace {

InputState* g_current = nullptr;

// What queries read when no state is current; never fed.
const InputState& state() {
  static const InputState empty;
  return g_current ? *g_current : empty;
}

}  // namespace

bool Input::GetMouseButtonDown(int button) { return button == 0 && state().pointerDown(); }
bool Input::GetMouseButtonUp(int button) { return button == 0 && state().pointerUp(); }
bool Input::GetMouseButton(int button) { return button == 0 && state().pointerHeld(); }

glm::vec3 Input::mousePosition() {
  const glm::vec2 p = state().pointerPosition();
  return {p.x, p.y, 0.0f};
}

glm::vec3 Input::mousePressPosition() {
  const glm::vec2 p = state().pointerPressPosition();
  return {p.x, p.y, 0.0f};
}

int Input::touchCount() { return state().touchCount(); }

Touch Input::GetTouch(int index) {
  const InputState& s = state();
  if (index < 0 || index >= s.touchCount()) {
    throw std::out_of_range(
        fmt::format("Input.GetTouch: index {} is out of range (touchCount is {})", index, s.touchCount()));
  }
  return s.touch(index);
}

bool Input::GetKeyDown(KeyCode key) { return state().keyDown(key); }
bool Input::GetKeyUp(KeyCode key) { return state().keyUp(key); }
bool Input::GetKey(KeyCode key) { return state().keyHeld(key); }
bool Input::anyKey() { return state().anyHeld(); }
bool Input::anyKeyDown() { return state().anyDown(); }

void Input::SetCurrent(InputState* s) { g_current = s; }

InputState& Input::Current() {
  if (g_current) return *g_current;
  static InputState fallback;
  fallback = InputState{};
  return fallback;
}

}  // namespace engine

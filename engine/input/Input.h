#pragma once
// The script-facing input queries, over the InputState the app has made current. With no state
// current, every query reports nothing pressed and no touches. Only mouse button 0 (the primary
// pointer, which a first touch also drives) is ever pressed; other buttons report false.
#include "engine/input/InputState.h"
#include "engine/input/KeyCode.h"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace engine {

class Input {
 public:
  static bool GetMouseButtonDown(int button);
  static bool GetMouseButtonUp(int button);
  static bool GetMouseButton(int button);
  // The primary pointer in pixels, (0, 0) bottom-left; z is 0.
  static glm::vec3 mousePosition();
  // Where the primary pointer last went down (this frame's press while GetMouseButtonDown(0)); z is 0.
  static glm::vec3 mousePressPosition();

  static int touchCount();
  // Throws std::out_of_range unless 0 <= index < touchCount().
  static Touch GetTouch(int index);

  static bool GetKeyDown(KeyCode key);
  static bool GetKeyUp(KeyCode key);
  static bool GetKey(KeyCode key);
  // A key or the primary pointer is held now / went down this frame.
  static bool anyKey();
  static bool anyKeyDown();

  // The state the queries read; the app owns it and keeps it alive while current. nullptr clears it.
  static void SetCurrent(InputState* state);
  // The current state; with none set, an empty state (emptied again on every call, so feeding it
  // cannot make later queries see presses).
  static InputState& Current();
};

}  // namespace engine

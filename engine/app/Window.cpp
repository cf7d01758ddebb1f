#include "engine/app/Window.h"

#include <vector>

namespace engine {

template <typename F>
void InputFeed::Pointer(F&& change) {
  const bool wasHeld = state_.pointerHeld();
  const glm::vec2 was = state_.pointerPosition();
  change();
  if (!recorder_) return;
  const bool held = state_.pointerHeld();
  const glm::vec2 now = state_.pointerPosition();
  InputEvent e;
  e.time = now_;
  e.position = now;
  if (!wasHeld && held)
    e.kind = InputEvent::Down;
  else if (wasHeld && !held)
    e.kind = InputEvent::Up;
  else if (now != was)
    e.kind = InputEvent::Move;
  else
    return;
  recorder_->Record(e);
}

void InputFeed::PointerDown(glm::vec2 px) {
  Pointer([&] { state_.PointerDown(px); });
}
void InputFeed::PointerMove(glm::vec2 px) {
  Pointer([&] { state_.PointerMove(px); });
}
void InputFeed::PointerUp(glm::vec2 px) {
  Pointer([&] { state_.PointerUp(px); });
}
void InputFeed::TouchDown(int fingerId, glm::vec2 px) {
  Pointer([&] { state_.TouchDown(fingerId, px); });
}
void InputFeed::TouchMove(int fingerId, glm::vec2 px) {
  Pointer([&] { state_.TouchMove(fingerId, px); });
}
void InputFeed::TouchUp(int fingerId, glm::vec2 px) {
  Pointer([&] { state_.TouchUp(fingerId, px); });
}
void InputFeed::TouchCancel(int fingerId) {
  Pointer([&] { state_.TouchCancel(fingerId); });
}

void InputFeed::Key(KeyCode key, bool down) {
  const bool wasHeld = state_.keyHeld(key);
  if (down)
    state_.KeyDown(key);
  else
    state_.KeyUp(key);
  if (!recorder_ || state_.keyHeld(key) == wasHeld) return;
  InputEvent e;
  e.time = now_;
  e.kind = down ? InputEvent::KeyDown : InputEvent::KeyUp;
  e.key = key;
  recorder_->Record(e);
}

void InputFeed::KeyDown(KeyCode key) { Key(key, true); }
void InputFeed::KeyUp(KeyCode key) { Key(key, false); }

void InputFeed::ReleaseAll() {
  for (std::size_t i = 1; i < kKeyCodeCount; ++i) {
    auto key = static_cast<KeyCode>(i);
    if (state_.keyHeld(key)) KeyUp(key);
  }
  // Collect first: canceling changes the list's phases, not its order.
  std::vector<int> fingers;
  for (int i = 0; i < state_.touchCount(); ++i) {
    const Touch& t = state_.touch(i);
    if (t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled) fingers.push_back(t.fingerId);
  }
  for (int id : fingers) TouchCancel(id);
  if (state_.pointerHeld()) PointerUp(state_.pointerPosition());
}

}  // namespace engine

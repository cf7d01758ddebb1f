#include "engine/input/InputState.h"

#include <algorithm>

namespace engine {

namespace {

// KeyCode::None and values outside the enumeration are never pressed.
bool validKey(KeyCode key) {
  const auto index = static_cast<std::size_t>(key);
  return key != KeyCode::None && index < kKeyCodeCount;
}

}  // namespace

void InputState::BeginFrame() {
  pointerDown_ = false;
  pointerUp_ = false;
  keysDown_.reset();
  keysUp_.reset();
  std::erase_if(touches_, [](const TouchRecord& r) { return !r.active; });
  for (TouchRecord& r : touches_) {
    r.frameStart = r.touch.position;
    r.touch.deltaPosition = {0, 0};
    r.touch.phase = TouchPhase::Stationary;
  }
}

void InputState::pressPointer(Source source, int fingerId, glm::vec2 px) {
  pointerSource_ = source;
  pointerFinger_ = fingerId;
  pointerPosition_ = px;
  pointerPressPosition_ = px;
  pointerDown_ = true;
}

void InputState::releasePointer(glm::vec2 px) {
  pointerSource_ = Source::None;
  pointerPosition_ = px;
  pointerReleasePosition_ = px;
  pointerUp_ = true;
}

void InputState::PointerDown(glm::vec2 px) {
  if (pointerSource_ == Source::Touch) return;
  if (pointerSource_ == Source::Mouse) {  // missed release: no new edge
    pointerPosition_ = px;
    return;
  }
  pressPointer(Source::Mouse, 0, px);
}

void InputState::PointerMove(glm::vec2 px) {
  if (pointerSource_ == Source::Touch) return;
  pointerPosition_ = px;  // the cursor moves whether or not the button is held
}

void InputState::PointerUp(glm::vec2 px) {
  if (pointerSource_ == Source::Touch) return;
  if (pointerSource_ == Source::Mouse) {
    releasePointer(px);
  } else {
    pointerPosition_ = px;
  }
}

InputState::TouchRecord* InputState::findActive(int fingerId) {
  for (TouchRecord& r : touches_) {
    if (r.active && r.touch.fingerId == fingerId) return &r;
  }
  return nullptr;
}

bool InputState::anyTouchActive() const {
  return std::any_of(touches_.begin(), touches_.end(), [](const TouchRecord& r) { return r.active; });
}

void InputState::moveTouch(TouchRecord& r, glm::vec2 px) {
  r.touch.position = px;
  r.touch.deltaPosition = px - r.frameStart;
  if (r.touch.phase != TouchPhase::Began) {
    r.touch.phase = r.touch.deltaPosition == glm::vec2(0, 0) ? TouchPhase::Stationary : TouchPhase::Moved;
  }
  if (pointerSource_ == Source::Touch && pointerFinger_ == r.touch.fingerId) pointerPosition_ = px;
}

void InputState::TouchDown(int fingerId, glm::vec2 px) {
  if (TouchRecord* r = findActive(fingerId)) {
    moveTouch(*r, px);
    return;
  }
  const bool first = !anyTouchActive();
  TouchRecord r;
  r.touch = Touch{fingerId, px, {0, 0}, TouchPhase::Began};
  r.frameStart = px;
  touches_.push_back(r);
  if (first && pointerSource_ == Source::None) pressPointer(Source::Touch, fingerId, px);
}

void InputState::TouchMove(int fingerId, glm::vec2 px) {
  if (TouchRecord* r = findActive(fingerId)) moveTouch(*r, px);
}

void InputState::TouchUp(int fingerId, glm::vec2 px) {
  TouchRecord* r = findActive(fingerId);
  if (!r) return;
  moveTouch(*r, px);
  r->touch.phase = TouchPhase::Ended;
  r->active = false;
  if (pointerSource_ == Source::Touch && pointerFinger_ == fingerId) releasePointer(px);
}

void InputState::TouchCancel(int fingerId) {
  TouchRecord* r = findActive(fingerId);
  if (!r) return;
  r->touch.phase = TouchPhase::Canceled;
  r->active = false;
  if (pointerSource_ == Source::Touch && pointerFinger_ == fingerId) releasePointer(r->touch.position);
}

void InputState::KeyDown(KeyCode key) {
  if (!validKey(key)) return;
  const auto i = static_cast<std::size_t>(key);
  if (keysHeld_[i]) return;  // auto-repeat or a missed release
  keysHeld_[i] = true;
  keysDown_[i] = true;
}

void InputState::KeyUp(KeyCode key) {
  if (!validKey(key)) return;
  const auto i = static_cast<std::size_t>(key);
  if (!keysHeld_[i]) return;
  keysHeld_[i] = false;
  keysUp_[i] = true;
}

bool InputState::keyDown(KeyCode key) const { return validKey(key) && keysDown_[static_cast<std::size_t>(key)]; }
bool InputState::keyUp(KeyCode key) const { return validKey(key) && keysUp_[static_cast<std::size_t>(key)]; }
bool InputState::keyHeld(KeyCode key) const { return validKey(key) && keysHeld_[static_cast<std::size_t>(key)]; }

}  // namespace engine

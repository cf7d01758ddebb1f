#pragma once
// One frame's pointer, touch and key state. The app calls BeginFrame() at the start of the frame's
// input step, then feeds that frame's events (from the platform or from an input script); behaviours
// read the result through the static `engine::Input` facade.
//
// Conventions:
// - Positions are in pixels with (0, 0) at the bottom-left; the window layer flips the platform's y.
// - Edges are per frame: a press and a release in the same frame both report (down and up true,
//   held false at the end of that frame). A press of something already held (key auto-repeat, a
//   missed release) is not a new edge.
// - The primary pointer is mouse button 0, or a touch: a touch that goes down while no other touch
//   is active and the mouse button is not held drives the primary pointer until it lifts. When it
//   lifts, other fingers still down do not take over (that would be a press nobody made, at another
//   place); the next finger to go down on an empty screen does. While a touch drives the pointer the
//   mouse feeders are ignored, and while the mouse button is held touches do not drive it. The window
//   layer feeds a physical contact once: as touches or as the mouse, not both.
// - Touches are listed in the order they went down. A touch that ends stays listed, phase Ended (or
//   Canceled), until the next BeginFrame; one that begins and ends in the same frame reports Ended
//   (the primary pointer still reports both edges). deltaPosition is the movement since the frame
//   began; phase is Moved when that is non-zero.
#include "engine/input/KeyCode.h"

#include <glm/vec2.hpp>

#include <bitset>
#include <vector>

namespace engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  int fingerId = 0;
  glm::vec2 position{0, 0};
  glm::vec2 deltaPosition{0, 0};
  TouchPhase phase = TouchPhase::Began;
};

class InputState {
 public:
  // Starts a frame: clears the down/up edges of pointer and keys, drops touches that ended or were
  // canceled, and makes the remaining touches Stationary with no movement yet.
  void BeginFrame();

  // The mouse: button 0 and the cursor position.
  void PointerDown(glm::vec2 px);
  void PointerMove(glm::vec2 px);
  void PointerUp(glm::vec2 px);

  // Fingers, told apart by an id that is unique while the finger is down. Moves and ends of a finger
  // that is not down are ignored; a down of a finger already down is taken as a move.
  void TouchDown(int fingerId, glm::vec2 px);
  void TouchMove(int fingerId, glm::vec2 px);
  void TouchUp(int fingerId, glm::vec2 px);
  // The platform withdrew the touch (focus lost, gesture taken by the system): ends it as Canceled.
  void TouchCancel(int fingerId);

  void KeyDown(KeyCode key);
  void KeyUp(KeyCode key);

  // Primary pointer: pressed this frame, released this frame, held now, and where it is.
  bool pointerDown() const { return pointerDown_; }
  bool pointerUp() const { return pointerUp_; }
  bool pointerHeld() const { return pointerSource_ != Source::None; }
  glm::vec2 pointerPosition() const { return pointerPosition_; }
  // Where the primary pointer last went down: this frame's press when pointerDown(), wherever the
  // pointer has moved since within the frame (a long frame can hold a press and the moves after it).
  glm::vec2 pointerPressPosition() const { return pointerPressPosition_; }
  // Where the primary pointer last came up (this frame's release when pointerUp()).
  glm::vec2 pointerReleasePosition() const { return pointerReleasePosition_; }

  int touchCount() const { return static_cast<int>(touches_.size()); }
  // Precondition: 0 <= index < touchCount().
  const Touch& touch(int index) const { return touches_[static_cast<std::size_t>(index)].touch; }

  bool keyDown(KeyCode key) const;
  bool keyUp(KeyCode key) const;
  bool keyHeld(KeyCode key) const;
  // Any key or the primary pointer held now / pressed this frame.
  bool anyHeld() const { return keysHeld_.any() || pointerHeld(); }
  bool anyDown() const { return keysDown_.any() || pointerDown_; }

 private:
  enum class Source { None, Mouse, Touch };

  struct TouchRecord {
    Touch touch;
    glm::vec2 frameStart{0, 0};  // position when the frame began (or where the touch began)
    bool active = true;          // false once ended or canceled
  };

  TouchRecord* findActive(int fingerId);
  bool anyTouchActive() const;
  void pressPointer(Source source, int fingerId, glm::vec2 px);
  void releasePointer(glm::vec2 px);
  void moveTouch(TouchRecord& record, glm::vec2 px);

  glm::vec2 pointerPosition_{0, 0};
  glm::vec2 pointerPressPosition_{0, 0};
  glm::vec2 pointerReleasePosition_{0, 0};
  Source pointerSource_ = Source::None;
  int pointerFinger_ = 0;  // the finger driving the pointer when the source is Touch
  bool pointerDown_ = false;
  bool pointerUp_ = false;

  std::vector<TouchRecord> touches_;

  std::bitset<kKeyCodeCount> keysHeld_;
  std::bitset<kKeyCodeCount> keysDown_;
  std::bitset<kKeyCodeCount> keysUp_;
};

}  // namespace engine

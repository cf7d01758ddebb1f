#pragma once
// What the UI event system tells behaviours about the primary pointer, and the interfaces through
// which it tells them. A behaviour derives from a handler interface beside engine::Behaviour:
//
//   class ButtonPressed : public InjectedMono, public engine::ui::IPointerDownHandler,
//                         public engine::ui::IPointerUpHandler {
//     void OnPointerDown(engine::ui::PointerEventData& e) override;
//     void OnPointerUp(engine::ui::PointerEventData& e) override;
//   };
//
// Events go to every enabled behaviour with the interface on the element's object, or else on its
// nearest ancestor that has one. Up goes where the down went, wherever the pointer is by then;
// click follows the up only when the pointer is still over the element that took the down.
//
// Objects with a collider (no canvas involved) receive presses through IColliderPointerHandler,
// from a physics ray through the main camera, when the pointer is not over an interface element.
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace engine {
class GameObject;
}

namespace engine::ui {

class Canvas;
class Graphic;

// One element under a screen point, as EventSystem::RaycastAll lists them (topmost first).
struct RaycastResult {
  Ref<GameObject> gameObject;  // the element's object
  Graphic* graphic = nullptr;  // valid for the caller's frame only
  Canvas* canvas = nullptr;    // the root canvas
  int sortingOrder = 0;
  int depth = 0;               // draw order within its canvas (later is on top)
  float distance = 0.f;        // from the event camera (0 for overlay canvases)
  Vector2 screenPosition{0.f};
  Vector3 worldPosition{0.f};
  bool isValid() const { return static_cast<bool>(gameObject); }
};

struct PointerEventData {
  int pointerId = -1;            // -1: the primary pointer (mouse button 0 or the first touch)
  Vector2 position{0.f};         // now, pixels, origin bottom-left
  Vector2 delta{0.f};            // since the last frame
  Vector2 pressPosition{0.f};    // where the press went down
  Ref<GameObject> pointerPress;  // the object that took the down (its down or click handler)
  Ref<GameObject> pointerEnter;  // the element under the pointer now
  RaycastResult pointerCurrentRaycast;
  RaycastResult pointerPressRaycast;
  bool eligibleForClick = false;
  int clickCount = 0;
  float clickTime = 0.f;         // unscaled time of the last click
  // Set by a handler that wants no further handling of this event (kept for callers; nothing in
  // the engine reads it).
  bool used = false;
  void Use() { used = true; }
};

class IPointerDownHandler {
 public:
  virtual ~IPointerDownHandler() = default;
  virtual void OnPointerDown(PointerEventData& eventData) = 0;
};

class IPointerUpHandler {
 public:
  virtual ~IPointerUpHandler() = default;
  virtual void OnPointerUp(PointerEventData& eventData) = 0;
};

class IPointerClickHandler {
 public:
  virtual ~IPointerClickHandler() = default;
  virtual void OnPointerClick(PointerEventData& eventData) = 0;
};

// Presses on a collider of the behaviour's object: down when the pointer goes down over it, up
// when that press is released (wherever the pointer is), up-as-click when the release is still
// over the same collider.
class IColliderPointerHandler {
 public:
  virtual ~IColliderPointerHandler() = default;
  virtual void OnMouseDown() {}
  virtual void OnMouseUp() {}
  virtual void OnMouseUpAsButton() {}
};

}  // namespace engine::ui

#pragma once
// The UI event system: in step 4 of every frame, after the start pass and before Update, it looks
// at the primary pointer (mouse button 0, or the first touch: the input layer feeds both alike) and
//   - on a press, ray casts it against the interface: the topmost element that is a raycast target,
//     active, enabled, in canvas groups that block raycasts and interactable (canvas sorting order,
//     then hierarchy order; overlay canvases above camera and world ones) takes it: down goes to
//     its object's IPointerDownHandler behaviours, or its nearest ancestor's that has one;
//   - on the release, up goes to the object that took the down, wherever the pointer is, and click
//     to the nearest click handler of the element under the pointer if it is the one of the press;
//   - when no interface element is under a press, a physics ray from the main camera finds a
//     collider, whose object's IColliderPointerHandler behaviours get down, then up on release and
//     up-as-click when the release is over the same collider.
// RaycastAll answers "what is under this point" for game code (a pointer-over-interface test):
// every hit element that blocks raycasts, topmost first, non-interactable ones included.
#include "engine/core/World.h"
#include "engine/ui/PointerEvents.h"

#include <vector>

namespace engine {
class Collider;
}

namespace engine::ui {

class Canvas;
class Graphic;

class EventSystem final : public Subsystem {
 public:
  explicit EventSystem(World& world);

  // The current world's event system (ui::Install adds it), or nullptr.
  static EventSystem* current();

  // Every element under eventData.position, topmost first, appended to `results` (emptied first).
  void RaycastAll(const PointerEventData& eventData, std::vector<RaycastResult>& results);
  // Whether the primary pointer is over an interface element now.
  bool IsPointerOverGameObject();

  // The object that took the current press, if any.
  GameObject* pressedObject() const { return press_.pointerPress.get(); }

  void BeforeUpdate() override;
  void SceneUnloading(Scene& scene) override;

 private:
  void Press(Vector2 position);
  void Release(Vector2 position);
  // The first result that routes (interactable), else an invalid one.
  RaycastResult RouteTarget(Vector2 position);

  World& world_;
  PointerEventData press_;
  Ref<GameObject> pressedElement_;
  Ref<Collider> pressedCollider_;
  bool pressActive_ = false;
  Vector2 lastPosition_{0.f};
  std::vector<RaycastResult> scratch_;
  std::vector<Canvas*> canvases_;
};

}  // namespace engine::ui

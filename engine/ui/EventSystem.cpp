#include "engine/ui/EventSystem.h"

#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasPass.h"

namespace engine::ui {

namespace {

// Whether `go` has an enabled, live behaviour implementing I.
template <typename I>
bool HasHandler(const GameObject& go) {
  for (const auto& c : go.components())
    if (auto* b = dynamic_cast<Behaviour*>(c.get()); b && b->isActiveAndEnabled() && dynamic_cast<I*>(b)) return true;
  return false;
}

// The element's object or its nearest ancestor with an I handler.
template <typename I>
GameObject* FindHandler(GameObject* element) {
  for (GameObject* g = element; g; g = g->transform().parent() ? &g->transform().parent()->gameObject() : nullptr)
    if (HasHandler<I>(*g)) return g;
  return nullptr;
}

// Calls `f` on every live I behaviour of `go`, each guarded; the list may grow meanwhile.
template <typename I, typename F>
void Send(GameObject& go, const char* callback, F&& f) {
  Ref<GameObject> alive(&go);
  for (std::size_t i = 0; alive && i < go.components().size(); ++i) {
    auto* b = dynamic_cast<Behaviour*>(go.components()[i].get());
    if (!b || !b->isActiveAndEnabled()) continue;
    if (auto* h = dynamic_cast<I*>(b)) BehaviourAccess::Guarded(*b, callback, [&] { f(*h); });
  }
}

// Non-interactable elements do not take presses: inside a canvas group that is not interactable,
// or part of a button that is not.
bool Routes(const RaycastResult& r) {
  GameObject* go = r.gameObject.get();
  if (!go) return false;
  if (!CanvasGroup::InteractableAt(*go)) return false;
  if (Button* b = go->GetComponentInParent<Button>(); b && b->enabled() && !b->interactable()) return false;
  return true;
}

Collider* ColliderUnder(World& world, Vector2 position) {
  if (!physics::PhysicsWorld::Find(world)) return nullptr;  // no physics, no colliders (and none made here)
  Camera* cam = Camera::main();
  if (!cam) return nullptr;
  RaycastHit hit;
  if (!Physics::Raycast(cam->ScreenPointToRay(position), hit, cam->farClipPlane(), Physics::DefaultRaycastLayers,
                        QueryTriggerInteraction::Ignore))
    return nullptr;
  return hit.collider;
}

}  // namespace

EventSystem::EventSystem(World& world) : world_(world) {}

EventSystem* EventSystem::current() {
  World* w = World::currentOrNull();
  return w ? w->GetSubsystem<EventSystem>() : nullptr;
}

void EventSystem::RaycastAll(const PointerEventData& eventData, std::vector<RaycastResult>& results) {
  results.clear();
  CanvasPass::RootCanvases(world_, canvases_);
  // Overlays above everything else; within each kind the last drawn is on top.
  for (int pass = 0; pass < 2; ++pass)
    for (auto it = canvases_.rbegin(); it != canvases_.rend(); ++it)
      if (((*it)->space() == UiSpace::Overlay) == (pass == 0)) CanvasPass::Raycast(**it, eventData.position, results);
}

bool EventSystem::IsPointerOverGameObject() {
  PointerEventData data;
  data.position = Vector2(Input::mousePosition());
  RaycastAll(data, scratch_);
  return !scratch_.empty();
}

RaycastResult EventSystem::RouteTarget(Vector2 position) {
  PointerEventData data;
  data.position = position;
  RaycastAll(data, scratch_);
  for (const RaycastResult& r : scratch_)
    if (Routes(r)) return r;
  return {};
}

void EventSystem::BeforeUpdate() {
  InputState& in = Input::Current();
  const Vector2 position = in.pointerPosition();
  press_.delta = position - lastPosition_;
  press_.position = position;
  lastPosition_ = position;
  // A long frame can hold several events: each is routed where it happened, in the order it came.
  const bool down = in.pointerDown(), up = in.pointerUp(), held = in.pointerHeld();
  const Vector2 pressAt(in.pointerPressPosition()), releaseAt(in.pointerReleasePosition());
  // The release of an earlier press, then a new press still held at the frame's end.
  if (up && pressActive_ && (!down || held)) Release(releaseAt);
  if (down) {
    if (pressActive_) Release(pressAt);  // a release that never came
    Press(pressAt);
    if (up && !held) Release(releaseAt);  // a tap within the frame
  }
}

void EventSystem::Press(Vector2 position) {
  const float lastClick = press_.clickTime;
  const int clicks = press_.clickCount;
  press_ = PointerEventData{};
  press_.position = position;
  press_.pressPosition = position;
  press_.clickTime = lastClick;
  press_.clickCount = clicks;
  pressActive_ = true;

  const RaycastResult target = RouteTarget(position);
  const bool overUi = !scratch_.empty();
  press_.pointerCurrentRaycast = target;
  press_.pointerPressRaycast = target;
  if (GameObject* element = target.gameObject.get()) {
    press_.pointerEnter = Ref<GameObject>(element);
    pressedElement_ = Ref<GameObject>(element);
    press_.eligibleForClick = true;
    GameObject* down = FindHandler<IPointerDownHandler>(element);
    press_.pointerPress = Ref<GameObject>(down ? down : FindHandler<IPointerClickHandler>(element));
    if (down) Send<IPointerDownHandler>(*down, "OnPointerDown", [&](IPointerDownHandler& h) { h.OnPointerDown(press_); });
    return;
  }
  if (overUi) return;  // over an element that takes no presses: nothing below it gets one either
  if (Collider* collider = ColliderUnder(world_, position)) {
    pressedCollider_ = Ref<Collider>(collider);
    Send<IColliderPointerHandler>(collider->gameObject(), "OnMouseDown",
                                  [](IColliderPointerHandler& h) { h.OnMouseDown(); });
  }
}

void EventSystem::Release(Vector2 position) {
  pressActive_ = false;
  press_.position = position;
  if (GameObject* element = pressedElement_.get()) {
    if (GameObject* up = FindHandler<IPointerUpHandler>(element))
      Send<IPointerUpHandler>(*up, "OnPointerUp", [&](IPointerUpHandler& h) { h.OnPointerUp(press_); });
    // The up handlers may have changed the interface: look again at what is under the pointer.
    const RaycastResult now = RouteTarget(position);
    press_.pointerCurrentRaycast = now;
    press_.pointerEnter = now.gameObject;
    GameObject* pressedClick = pressedElement_ ? FindHandler<IPointerClickHandler>(pressedElement_.get()) : nullptr;
    GameObject* nowClick = now.gameObject ? FindHandler<IPointerClickHandler>(now.gameObject.get()) : nullptr;
    if (pressedClick && pressedClick == nowClick && press_.eligibleForClick) {
      press_.clickCount += 1;
      press_.clickTime = world_.time().unscaledTime;
      Send<IPointerClickHandler>(*pressedClick, "OnPointerClick", [&](IPointerClickHandler& h) { h.OnPointerClick(press_); });
    }
  }
  if (Collider* collider = pressedCollider_.get()) {
    Ref<GameObject> go(&collider->gameObject());
    Send<IColliderPointerHandler>(*go, "OnMouseUp", [](IColliderPointerHandler& h) { h.OnMouseUp(); });
    if (go && pressedCollider_ && ColliderUnder(world_, position) == pressedCollider_.get())
      Send<IColliderPointerHandler>(*go, "OnMouseUpAsButton", [](IColliderPointerHandler& h) { h.OnMouseUpAsButton(); });
  }
  press_.pointerPress = nullptr;
  press_.eligibleForClick = false;
  pressedElement_ = nullptr;
  pressedCollider_ = nullptr;
}

void EventSystem::SceneUnloading(Scene& /*scene*/) {
  // Presses do not outlive their scene: a release in the next one is nobody's.
  pressActive_ = false;
  pressedElement_ = nullptr;
  pressedCollider_ = nullptr;
  press_.pointerPress = nullptr;
}

}  // namespace engine::ui

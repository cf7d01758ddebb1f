#pragma once
// Base of every component with engine callbacks. The engine calls, per behaviour:
//   Awake      once, when its object is first active (at creation, or at a later first activation);
//   OnEnable   each time it becomes enabled and active in the hierarchy; OnDisable on the way back;
//   Start      once, before its first Update (at the next start pass after its first OnEnable);
//   Update, LateUpdate every frame, FixedUpdate every fixed step — only while enabled and started;
//   OnDestroy  when it is destroyed (deferred to the end of the frame), if Awake ran.
// An exception escaping any callback is logged with the object and callback named; the frame goes on.
//
// The per-frame passes call only the behaviours whose type overrides the pass's callback: a
// behaviour made by GameObject::AddComponent<T> or by the content registry is marked with the
// passes of T when it is made (see detail::PassProbe); one made any other way takes part in all.
#include "engine/core/Component.h"
#include "engine/routine/Routine.h"

#include <cstdint>
#include <type_traits>

namespace engine {

class Collider;

// The per-frame passes, as bits of a behaviour's pass mask; also the index of each pass's list.
enum class FramePass : std::uint8_t { FixedUpdate = 0, Update = 1, LateUpdate = 2 };
inline constexpr int kFramePassCount = 3;
inline constexpr std::uint8_t PassBit(FramePass p) { return static_cast<std::uint8_t>(1u << static_cast<int>(p)); }
inline constexpr std::uint8_t kAllFramePasses = 0b111;

class Behaviour : public Component {
 public:
  ~Behaviour() override;

  bool enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  // Enabled, active in the hierarchy, and its OnEnable has run.
  bool isActiveAndEnabled() const { return live_; }
  // The frame passes (PassBit) that call it: those whose callback its type overrides.
  std::uint8_t framePasses() const { return passes_; }

  // Starts a routine owned by this behaviour; its first step runs inside this call. The routine ends
  // when this object is deactivated or destroyed. On an inactive object nothing runs (a warning is
  // logged) and an empty handle comes back.
  RoutineHandle StartRoutine(Routine routine);
  void StopRoutine(const RoutineHandle& handle);
  void StopAllRoutines();

 protected:
  Behaviour() = default;

  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void OnDisable() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void FixedUpdate() {}
  virtual void OnDestroy() {}
  virtual void OnTriggerEnter(Collider& /*other*/) {}
  virtual void OnTriggerExit(Collider& /*other*/) {}

 private:
  friend class World;
  friend struct BehaviourAccess;
  bool enabled_ = true;
  bool awoken_ = false;
  bool live_ = false;       // OnEnable ran and OnDisable has not
  bool started_ = false;
  bool destroying_ = false;
  std::uint8_t passes_ = kAllFramePasses;   // the passes whose callback its type overrides
  int passSlot_[kFramePassCount] = {-1, -1, -1};  // slot in each pass's list of the world, or −1
  int startSlot_ = -1;      // slot in the world's queue for the next start pass, or −1
  int batchSlot_ = -1;      // slot in the world's open load batch, or −1
};

// The engine's own entry into behaviours' callbacks (physics triggers, UI events), each call
// guarded like the frame's: an exception is logged and swallowed.
struct BehaviourAccess {
  static void TriggerEnter(Behaviour& b, Collider& other);
  static void TriggerExit(Behaviour& b, Collider& other);
  // Runs `f` guarded, naming `callback` of `b` in the log if it throws.
  template <typename F>
  static void Guarded(Behaviour& b, const char* callback, F&& f);
  static void ReportException(Behaviour& b, const char* callback, const char* what);
  static void SetPasses(Behaviour& b, std::uint8_t passes) { b.passes_ = passes; }
};

namespace detail {

// The passes whose callback T overrides. Derived from T so that its protected overrides can be
// named: `&PassProbe::Update` is a pointer to the member of the class that declares Update last,
// so its type is `void (Behaviour::*)()` exactly when no class from Behaviour down to T overrides
// it. A callback that cannot be named here (a private override, an overloaded name) counts as
// overridden, and a final class (which cannot be derived from) takes part in every pass: the pass
// then calls it as if it overrode, which is always correct.
template <typename T>
struct PassProbe final : T {
  static constexpr std::uint8_t Passes() {
    using Plain = void (Behaviour::*)();
    std::uint8_t passes = 0;
    if constexpr (!requires { &PassProbe::FixedUpdate; }) passes |= PassBit(FramePass::FixedUpdate);
    else if constexpr (!std::is_same_v<decltype(&PassProbe::FixedUpdate), Plain>) passes |= PassBit(FramePass::FixedUpdate);
    if constexpr (!requires { &PassProbe::Update; }) passes |= PassBit(FramePass::Update);
    else if constexpr (!std::is_same_v<decltype(&PassProbe::Update), Plain>) passes |= PassBit(FramePass::Update);
    if constexpr (!requires { &PassProbe::LateUpdate; }) passes |= PassBit(FramePass::LateUpdate);
    else if constexpr (!std::is_same_v<decltype(&PassProbe::LateUpdate), Plain>) passes |= PassBit(FramePass::LateUpdate);
    return passes;
  }
};

template <typename T>
constexpr std::uint8_t PassesOf() {
  if constexpr (std::is_final_v<T>) return kAllFramePasses;
  else return PassProbe<T>::Passes();
}

// Marks a behaviour just made as a T with the passes of T (before it is added to its object).
template <typename T>
void MarkPasses(T& behaviour) {
  BehaviourAccess::SetPasses(behaviour, PassesOf<T>());
}

}  // namespace detail

template <typename F>
void BehaviourAccess::Guarded(Behaviour& b, const char* callback, F&& f) {
  try {
    f();
  } catch (const std::exception& e) {
    ReportException(b, callback, e.what());
  } catch (...) {
    ReportException(b, callback, "unknown exception");
  }
}

}  // namespace engine

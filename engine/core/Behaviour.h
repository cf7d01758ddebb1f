#pragma once
// Base of every component with engine callbacks. The engine calls, per behaviour:
//   Awake      once, when its object is first active (at creation, or at a later first activation);
//   OnEnable   each time it becomes enabled and active in the hierarchy; OnDisable on the way back;
//   Start      once, before its first Update (at the next start pass after its first OnEnable);
//   Update, LateUpdate every frame, FixedUpdate every fixed step — only while enabled and started;
//   OnDestroy  when it is destroyed (deferred to the end of the frame), if Awake ran.
// An exception escaping any callback is logged with the object and callback named; the frame goes on.
#include "engine/core/Component.h"
#include "engine/routine/Routine.h"

namespace engine {

class Collider;

class Behaviour : public Component {
 public:
  ~Behaviour() override;

  bool enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  // Enabled, active in the hierarchy, and its OnEnable has run.
  bool isActiveAndEnabled() const { return live_; }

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
  int activeIndex_ = -1;    // slot in the world's list of live behaviours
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
};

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

#pragma once
// The world's running tweens, advanced once a frame after routines (frame step 5, before the
// animators), in the order they were made. Tweens made during the pass (in a completion callback)
// start moving in the next frame.
//
// Each tween lives in a slot of one pool; a handle names its slot and the slot's generation, which
// changes when the slot is reused, so a stale handle never reaches another tween. Steady frames
// allocate nothing: slots and the running list are reused.
#include "engine/core/Math.h"
#include "engine/core/World.h"
#include "engine/tween/Tween.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace engine {
class Transform;
}

namespace engine::tween {



// What a tween drives.
enum class Kind : std::uint8_t {
  Position,       // Transform world position
  LocalPosition,  // Transform local position
  Rotation,       // Transform world Euler angles
  LocalRotation,  // Transform local Euler angles
  LocalScale,     // Transform local scale
  Value,          // a getter and a setter (float, Vector2, Vector3 or Color packed in a Vector4)
  Sequence,       // other tweens and callbacks on one timeline
};

// Which components of the packed value a Value tween uses (snapping, relative offsets).
enum class ValueType : std::uint8_t { Float, Vector2, Vector3, Color };

struct SequenceItem {
  float at = 0;                 // seconds from the sequence's start
  std::uint32_t slot = 0;       // a child tween (when callback is empty)
  std::uint32_t generation = 0;
  bool done = false;            // child completed / callback ran in the current loop
  bool ownerBound = false;      // the callback runs only while owner lives
  Ref<Object> owner;
  std::function<void()> callback;
};

struct TweenData {
  std::uint32_t generation = 1;
  bool inUse = false;
  bool active = false;   // not yet completed or killed
  bool started = false;  // start value read (after the delay)
  bool running = false;  // in the pool's running list (false for a sequence's children)
  bool inSequence = false;
  Kind kind = Kind::Value;
  ValueType valueType = ValueType::Float;
  Ease ease = kDefaultEase;
  LoopType loopType = LoopType::Restart;
  RotateMode rotateMode = RotateMode::Shortest;
  bool snapping = false;
  bool relative = false;
  bool unscaled = false;
  bool hasTarget = false;  // a target was given: its death ends the tween
  int loops = 1;
  int completedLoops = 0;
  float duration = 0;
  float delay = 0;
  float delayLeft = 0;
  float elapsed = 0;  // after the delay
  Vector4 from{0.f};
  Vector4 to{0.f};
  Vector4 end{0.f};   // as given (an offset in relative mode)
  Ref<Object> target;
  Transform* transform = nullptr;  // for the transform kinds, valid while target lives
  std::function<Vector4()> get;
  std::function<void(const Vector4&)> set;
  // Float tweens keep their own getter and setter, called directly (no wrapper to allocate).
  std::function<float()> getFloat;
  std::function<void(float)> setFloat;
  bool completeOwnerBound = false;
  Ref<Object> completeOwner;
  std::function<void()> onComplete;
  // Sequences: items in insertion order, the append point, the start of the last appended tween.
  std::vector<SequenceItem> items;
  float appendAt = 0;
  float lastAppendStart = 0;
  int sequenceLoop = -1;  // the loop the children were last driven in
};

struct Pool {
  std::vector<std::unique_ptr<TweenData>> slots;
  std::vector<std::uint32_t> freeSlots;
  std::vector<std::uint32_t> running;  // slots advanced by the frame, in creation order
  std::weak_ptr<Pool> self;
  TweenSystem* system = nullptr;

  // The slot's data when `generation` still names it, else nullptr.
  TweenData* Find(std::uint32_t slot, std::uint32_t generation);
  TweenData* Find(const Tween& handle);
  Tween Handle(std::uint32_t slot) const;
  std::uint32_t Allocate(Kind kind);
  void Free(std::uint32_t slot);
  static void Reset(TweenData& d);
};

class TweenSystem final : public Subsystem {
 public:
  explicit TweenSystem(World& world);
  ~TweenSystem() override;

  // The world's tween system, or nullptr when none is installed.
  static TweenSystem* Find(World& world);
  // The world's tween system, installed on first use.
  static TweenSystem& Of(World& world);

  // --- making tweens (the shortcuts in TransformTweens.h and To in Tweens.h call these) ---
  Tween MakeTransform(Kind kind, Transform& transform, const Vector3& end, float duration,
                      RotateMode mode = RotateMode::Shortest);
  Tween MakeValue(Ref<Object> target, ValueType type, std::function<Vector4()> get,
                  std::function<void(const Vector4&)> set, const Vector4& end, float duration);
  Tween MakeFloat(Ref<Object> target, std::function<float()> get, std::function<void(float)> set, float end,
                  float duration);
  Tween MakeSequence();

  // --- sequences ---
  // Takes `child` out of the running list onto the sequence's timeline at `at` seconds. Refused
  // with a warning for a child that has started, is in a sequence already, or is the sequence.
  bool Insert(const Tween& sequence, float at, const Tween& child);
  bool Append(const Tween& sequence, const Tween& child);
  bool Join(const Tween& sequence, const Tween& child);
  void AppendInterval(const Tween& sequence, float seconds);
  void InsertCallback(const Tween& sequence, float at, Ref<Object> owner, std::function<void()> callback);
  void AppendCallback(const Tween& sequence, Ref<Object> owner, std::function<void()> callback);

  // Kills every running tween whose target is `target`; returns how many.
  int KillTweensOf(const Object& target, bool complete = false);
  // Running (top-level) tweens, for tests and diagnostics.
  int runningCount() const;

  void Kill(std::uint32_t slot, bool complete);

  // --- Subsystem ---
  void AfterRoutines(float dt) override;

  const std::shared_ptr<Pool>& pool() const { return pool_; }

 private:
  bool TargetAlive(const TweenData& d) const;
  void Start(std::uint32_t slot);
  // Puts the tween at `t` seconds after its start (over all loops).
  void Goto(std::uint32_t slot, float t);
  void Apply(TweenData& d, float eased);
  void DriveSequence(std::uint32_t slot, float position, int loop);
  void PlayItems(TweenData& sequence, float position, bool forward);
  // Over, with every child of a sequence.
  void Deactivate(TweenData& d);
  float TotalDuration(const TweenData& d) const;  // over all loops; one loop for endless ones
  // Completion: marks it over, runs OnComplete.
  void Finish(std::uint32_t slot);
  void RunCallback(bool ownerBound, const Ref<Object>& owner, const std::function<void()>& fn, const char* what);
  void Retire(std::uint32_t slot);

  World& world_;
  std::shared_ptr<Pool> pool_;
  std::vector<std::uint32_t> pass_;  // the running list's copy for one pass
};

// Adds the tween system to the world; later calls do nothing. engine::App installs it before the
// animators so that tweens advance first, as the frame order says.
void Install(World& world);

}  // namespace engine::tween

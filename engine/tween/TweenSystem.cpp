/*
 * Plays pooled tweens, one step per pass. AfterRoutines walks a copy of the running list, uses up
 * each delay, starts the tween and passes its elapsed time to Goto, which either eases a value
 * through Apply or drives a sequence, whose children come back through Goto. Kill and Finish only
 * clear the active flag; slots are freed by Retire at the end of the pass, so a reference to a
 * tween's data holds while getters, setters and callbacks run. Handles carry a slot and a
 * generation, and Pool::Find turns away those whose slot has been freed since.
 */
#include "engine/tween/TweenSystem.h"

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine::tween {

namespace {

// Where a message about a tween names it: its target's or owner's object path, else its type.
std::string Describe(const Object* o) {
  if (!o) return "(no target)";
  if (auto* c = dynamic_cast<const Component*>(o)) return c->gameObject().path();
  if (auto* g = dynamic_cast<const GameObject*>(o)) return g->path();
  return o->typeName();
}

// std::round takes halves away from zero: 2.5 becomes 3 and -2.5 becomes -3.
Vector4 Snap(const Vector4& v) { return {std::round(v.x), std::round(v.y), std::round(v.z), std::round(v.w)}; }

}  // namespace

// --- Pool ---

TweenData* Pool::Find(std::uint32_t slot, std::uint32_t generation) {
  // Null for a slot out of range, free, or reused under a newer generation. A tween that was
  // killed but not yet retired is still found, so callers that need a live one also check active.
  if (slot >= slots.size()) return nullptr;
  TweenData* d = slots[slot].get();
  return d->inUse && d->generation == generation ? d : nullptr;
}

TweenData* Pool::Find(const Tween& handle) { return Find(handle.slot_, handle.generation_); }

Tween Pool::Handle(std::uint32_t slot) const { return Tween(self, slot, slots[slot]->generation); }

// A slot back to a fresh tween's state, keeping its sequence list's storage for the next user.
void Pool::Reset(TweenData& d) {
  // The list is moved out before the assignment, which would otherwise replace it. Clearing
  // destroys the items and their callbacks but keeps the capacity.
  std::vector<SequenceItem> items = std::move(d.items);
  items.clear();
  d = TweenData{};
  d.items = std::move(items);
}

std::uint32_t Pool::Allocate(Kind kind) {
  std::uint32_t slot;
  if (!freeSlots.empty()) {
    slot = freeSlots.back();
    freeSlots.pop_back();
  } else {
    slot = static_cast<std::uint32_t>(slots.size());
    // Each tween's data has its own allocation, so references to it stay good when a callback
    // makes a tween and this vector grows.
    slots.push_back(std::make_unique<TweenData>());
    freeSlots.reserve(slots.capacity());  // every slot can be free at once: Free never grows it
  }
  TweenData& d = *slots[slot];
  // Reset wipes the generation too, so it is carried across; going back to an earlier number could
  // make old handles match again.
  const std::uint32_t generation = d.generation;
  Reset(d);
  d.generation = generation;
  d.inUse = true;
  d.active = true;
  d.kind = kind;
  return slot;
}

void Pool::Free(std::uint32_t slot) {
  TweenData& d = *slots[slot];
  // The new generation is what makes every handle to the finished tween stale.
  const std::uint32_t generation = d.generation + 1;
  Reset(d);
  // On wrap-around 0 is skipped, because an empty Tween holds slot 0 and generation 0 and must not
  // match a reused slot.
  d.generation = generation == 0 ? 1 : generation;
  freeSlots.push_back(slot);
}

// --- TweenSystem ---

TweenSystem::TweenSystem(World& world) : world_(world), pool_(std::make_shared<Pool>()) {
  pool_->self = pool_;
  pool_->system = this;
  pool_->slots.reserve(64);
  pool_->running.reserve(64);
  pass_.reserve(64);
}

TweenSystem::~TweenSystem() = default;

TweenSystem* TweenSystem::Find(World& world) { return world.GetSubsystem<TweenSystem>(); }

TweenSystem& TweenSystem::Of(World& world) {
  if (auto* s = Find(world)) return *s;
  auto system = std::make_unique<TweenSystem>(world);
  // The reference is taken before the pointer is moved into the world; the object itself stays
  // where it is.
  TweenSystem& ref = *system;
  world.AddSubsystem(std::move(system));
  return ref;
}

void Install(World& world) { TweenSystem::Of(world); }

Tween TweenSystem::MakeTransform(Kind kind, Transform& transform, const Vector3& end, float duration,
                                 RotateMode mode) {
  const std::uint32_t slot = pool_->Allocate(kind);
  TweenData& d = *pool_->slots[slot];
  // The Ref tells whether the transform still lives; the raw pointer below is used only after
  // TargetAlive has checked it.
  d.target = Ref<Object>(static_cast<Object*>(&transform));
  d.hasTarget = true;
  d.transform = &transform;
  d.valueType = ValueType::Vector3;
  d.end = Vector4(end, 0.f);
  // Negative, NaN and infinite durations become 0. Such a tween, with a finite loop count, jumps
  // to its end value on the first pass after its delay.
  d.duration = std::isfinite(duration) ? std::max(0.f, duration) : 0.f;
  d.rotateMode = mode;
  d.running = true;
  pool_->running.push_back(slot);
  return pool_->Handle(slot);
}

Tween TweenSystem::MakeValue(Ref<Object> target, ValueType type, std::function<Vector4()> get,
                             std::function<void(const Vector4&)> set, const Vector4& end, float duration) {
  const std::uint32_t slot = pool_->Allocate(Kind::Value);
  TweenData& d = *pool_->slots[slot];
  // Read before the move below empties target. Without a target the tween is never dropped for a
  // destroyed object.
  d.hasTarget = target.get() != nullptr;
  d.target = std::move(target);
  d.valueType = type;
  d.get = std::move(get);
  d.set = std::move(set);
  d.end = end;
  d.duration = std::isfinite(duration) ? std::max(0.f, duration) : 0.f;
  d.running = true;
  pool_->running.push_back(slot);
  return pool_->Handle(slot);
}

Tween TweenSystem::MakeFloat(Ref<Object> target, std::function<float()> get, std::function<void(float)> set,
                             float end, float duration) {
  // Getter and setter stay null here and the float pair is filled in below; Start and Apply look
  // at the float pair first.
  Tween t = MakeValue(std::move(target), ValueType::Float, nullptr, nullptr, Vector4(end, 0.f, 0.f, 0.f), duration);
  TweenData& d = *pool_->slots[t.slot_];
  d.getFloat = std::move(get);
  d.setFloat = std::move(set);
  return t;
}

Tween TweenSystem::MakeSequence() {
  const std::uint32_t slot = pool_->Allocate(Kind::Sequence);
  TweenData& d = *pool_->slots[slot];
  d.ease = Ease::Linear;
  d.running = true;
  pool_->running.push_back(slot);
  return pool_->Handle(slot);
}

// Length over all loops, without the delay: 0.5 s with 3 loops gives 1.5 s. A tween that loops for
// ever counts as one loop.
float TweenSystem::TotalDuration(const TweenData& d) const {
  return d.loops < 0 ? d.duration : d.duration * static_cast<float>(d.loops);
}

bool TweenSystem::Insert(const Tween& sequence, float at, const Tween& child) {
  TweenData* s = pool_->Find(sequence);
  TweenData* c = pool_->Find(child);
  // Dead handles and non-sequences are refused quietly; only misuse of live tweens is logged.
  if (!s || !s->active || s->kind != Kind::Sequence || !c || !c->active) return false;
  if (s->started || c == s || c->started || c->inSequence) {
    log::warning("Sequence: a tween that has started, already belongs to a sequence or is the sequence itself "
                 "cannot be added ({})",
                 Describe(c->target.get()));
    return false;
  }
  at = std::isfinite(at) ? std::max(0.f, at) : 0.f;
  // From here the sequence alone plays the child: Kill ignores it, and it leaves the running list
  // without being freed.
  c->inSequence = true;
  c->running = false;  // the pass drops it from the running list
  SequenceItem item;
  item.at = at;
  item.slot = child.slot_;
  // The generation is stored with the slot, so the item finds nothing once the child is freed.
  item.generation = child.generation_;
  s->items.push_back(std::move(item));
  // The child's delay counts on the timeline: a 0.3 s tween with a 0.1 s delay inserted at 0.5
  // ends at 0.9.
  s->duration = std::max(s->duration, at + c->delay + TotalDuration(*c));
  return true;
}

bool TweenSystem::Append(const Tween& sequence, const Tween& child) {
  TweenData* s = pool_->Find(sequence);
  if (!s || s->kind != Kind::Sequence) return false;
  const float at = s->appendAt;
  if (!Insert(sequence, at, child)) return false;
  // Remembered for Join, and only after Insert succeeds, so a refused tween leaves the timeline as
  // it was.
  s->lastAppendStart = at;
  s->appendAt = std::max(s->appendAt, s->duration);
  return true;
}

bool TweenSystem::Join(const Tween& sequence, const Tween& child) {
  TweenData* s = pool_->Find(sequence);
  if (!s || s->kind != Kind::Sequence) return false;
  if (!Insert(sequence, s->lastAppendStart, child)) return false;
  // A joined tween may outlast the appended one: 0.5 s joined to 0.3 s at 0 moves the append point
  // from 0.3 to 0.5.
  s->appendAt = std::max(s->appendAt, s->duration);
  return true;
}

void TweenSystem::AppendInterval(const Tween& sequence, float seconds) {
  TweenData* s = pool_->Find(sequence);
  if (!s || !s->active || s->kind != Kind::Sequence || s->started || !std::isfinite(seconds)) return;
  // lastAppendStart is left alone, so a Join after an interval still lines up with the last
  // appended tween.
  s->appendAt += std::max(0.f, seconds);
  s->duration = std::max(s->duration, s->appendAt);
}

void TweenSystem::InsertCallback(const Tween& sequence, float at, Ref<Object> owner, std::function<void()> callback) {
  TweenData* s = pool_->Find(sequence);
  if (!s || !s->active || s->kind != Kind::Sequence || s->started || !callback) return;
  at = std::isfinite(at) ? std::max(0.f, at) : 0.f;
  SequenceItem item;
  item.at = at;
  item.ownerBound = owner.get() != nullptr;
  item.owner = std::move(owner);
  item.callback = std::move(callback);
  // Items stay in the order they were added, not sorted by time; callbacks that fall due in the
  // same step run in that order.
  s->items.push_back(std::move(item));
  s->duration = std::max(s->duration, at);
}

void TweenSystem::AppendCallback(const Tween& sequence, Ref<Object> owner, std::function<void()> callback) {
  TweenData* s = pool_->Find(sequence);
  if (!s || s->kind != Kind::Sequence) return;
  InsertCallback(sequence, s->appendAt, std::move(owner), std::move(callback));
}

int TweenSystem::KillTweensOf(const Object& target, bool complete) {
  int n = 0;
  // Walked by index with the size read each time, because an OnComplete run by Kill may make
  // tweens and grow the list. Kill removes nothing from it, so the index stays right.
  for (std::size_t i = 0; i < pool_->running.size(); ++i) {
    const std::uint32_t slot = pool_->running[i];
    TweenData& d = *pool_->slots[slot];
    if (d.active && d.running && d.hasTarget && d.target.get() == &target) {
      Kill(slot, complete);
      ++n;
    }
  }
  return n;
}

// Leaves out sequence children and tweens that are over but still listed until the next pass.
int TweenSystem::runningCount() const {
  int n = 0;
  for (std::uint32_t slot : pool_->running)
    if (const TweenData& d = *pool_->slots[slot]; d.active && d.running) ++n;
  return n;
}

bool TweenSystem::TargetAlive(const TweenData& d) const { return !d.hasTarget || d.target.get() != nullptr; }

void TweenSystem::Start(std::uint32_t slot) {
  TweenData& d = *pool_->slots[slot];
  d.started = true;
  switch (d.kind) {
    case Kind::Position: d.from = Vector4(d.transform->position(), 0.f); break;
    case Kind::LocalPosition: d.from = Vector4(d.transform->localPosition(), 0.f); break;
    case Kind::Rotation: d.from = Vector4(d.transform->eulerAngles(), 0.f); break;
    case Kind::LocalRotation: d.from = Vector4(d.transform->localEulerAngles(), 0.f); break;
    case Kind::LocalScale: d.from = Vector4(d.transform->localScale(), 0.f); break;
    case Kind::Value:
      d.from = d.getFloat ? Vector4(d.getFloat(), 0.f, 0.f, 0.f) : d.get ? d.get() : Vector4(0.f);
      break;
    case Kind::Sequence:
      // Measured afresh, because the delay and loops of a child may have changed since it was
      // inserted.
      d.duration = 0;
      for (const SequenceItem& item : d.items) {
        float end = item.at;
        if (!item.callback)
          if (const TweenData* c = pool_->Find(item.slot, item.generation)) end += c->delay + TotalDuration(*c);
        d.duration = std::max(d.duration, end);
      }
      // Keeps an interval at the end: 0.3 s of tween and 0.2 s of interval last 0.5 s.
      d.duration = std::max(d.duration, d.appendAt);
      return;
  }
  d.to = d.relative ? d.from + d.end : d.end;
  if ((d.kind == Kind::Rotation || d.kind == Kind::LocalRotation) && !d.relative &&
      d.rotateMode == RotateMode::Shortest) {
    // The end is moved to the nearest equivalent angle, so plain interpolation goes the short way:
    // from 350 to 10 the difference is 20, and to becomes 370.
    for (int i = 0; i < 3; ++i) d.to[i] = d.from[i] + math::DeltaAngle(d.from[i], d.end[i]);
  }
}

void TweenSystem::Apply(TweenData& d, float eased) {
  // eased is not clamped, so back and elastic curves can overshoot both ends.
  Vector4 v = d.from + (d.to - d.from) * eased;
  if (d.snapping) v = Snap(v);
  switch (d.kind) {
    case Kind::Position: d.transform->SetPosition(Vector3(v)); break;
    case Kind::LocalPosition: d.transform->SetLocalPosition(Vector3(v)); break;
    case Kind::Rotation: d.transform->SetEulerAngles(Vector3(v)); break;
    case Kind::LocalRotation: d.transform->SetLocalEulerAngles(Vector3(v)); break;
    case Kind::LocalScale: d.transform->SetLocalScale(Vector3(v)); break;
    case Kind::Value:
      if (d.setFloat)
        d.setFloat(v.x);
      else if (d.set)
        d.set(v);
      break;
    case Kind::Sequence: break;
  }
}

void TweenSystem::Goto(std::uint32_t slot, float t) {
  TweenData& d = *pool_->slots[slot];
  const float length = d.duration;
  int loop = length > 0.f ? static_cast<int>(std::floor(t / length)) : 0;
  // Keeps the very end inside the last loop. With length 0.5, 3 loops and t = 1.5 the division
  // gives loop 3; held at 2, local is 0.5 and the fraction 1, instead of a jump back to the start.
  if (d.loops >= 0) loop = std::min(loop, d.loops - 1);
  loop = std::max(loop, 0);
  float local = length > 0.f ? std::clamp(t - static_cast<float>(loop) * length, 0.f, length) : 0.f;
  const bool backward = d.loopType == LoopType::Yoyo && (loop % 2) == 1;
  d.completedLoops = loop;
  if (d.kind == Kind::Sequence) {
    DriveSequence(slot, backward ? length - local : local, loop);
    return;
  }
  // A zero length has no progress to divide and counts as finished.
  float fraction = length > 0.f ? local / length : 1.f;
  // Reversed before easing, so the way back retraces the same curve. A Yoyo tween with 2 loops
  // therefore ends on its start value.
  if (backward) fraction = 1.f - fraction;
  Apply(d, Evaluate(d.ease, fraction));
}

void TweenSystem::DriveSequence(std::uint32_t slot, float position, int loop) {
  TweenData* s = pool_->slots[slot].get();
  auto isForward = [s](int l) { return !(s->loopType == LoopType::Yoyo && (l % 2) == 1); };
  if (loop != s->sequenceLoop) {
    // A new loop: the last one's end is played out first (a frame may jump over it), then the
    // children and callbacks are due again.
    const int previous = s->sequenceLoop;
    // Stored before anything plays, so a callback that completes the sequence does not see the old
    // loop again.
    s->sequenceLoop = loop;
    if (previous >= 0 && loop > previous && isForward(previous)) {
      PlayItems(*s, s->duration, true);
      // A callback may have killed or completed the sequence; nothing more of it may play then.
      if (!s->active) return;
    }
    for (SequenceItem& item : s->items) item.done = false;
  }
  PlayItems(*s, position, isForward(loop));
}

void TweenSystem::PlayItems(TweenData& s, float position, bool forward) {
  for (std::size_t i = 0; i < s.items.size(); ++i) {
    SequenceItem& item = s.items[i];
    if (item.callback) {
      if (!item.done && forward && position >= item.at) {
        // Marked before the call: if the callback completes its own sequence, PlayItems runs again
        // inside it and must not call it twice.
        item.done = true;
        RunCallback(item.ownerBound, item.owner, item.callback, "Sequence callback");
        if (!s.active) return;
      }
      continue;
    }
    TweenData* c = pool_->Find(item.slot, item.generation);
    if (!c || !c->active) continue;
    if (!TargetAlive(*c)) {
      // Only the child ends. Its slot stays taken until Retire frees the sequence.
      c->active = false;  // a destroyed target ends its tween silently
      continue;
    }
    const float local = position - item.at - c->delay;
    // A child not reached yet is left alone, so its start value is read only when its turn comes.
    // One that has started is still driven, at time 0, which puts it back to its start when the
    // timeline loops or runs backward.
    if (local < 0.f && !c->started) continue;
    if (!c->started) Start(item.slot);
    const float span = TotalDuration(*c);
    const float t = std::clamp(local, 0.f, span);
    c->elapsed = t;
    Goto(item.slot, t);
    // Compared with the unclamped local time, so a child that ends between two frames still
    // counts. The callback is kept, not moved out, since the next forward loop runs it again.
    if (!item.done && forward && local >= span) {
      item.done = true;
      if (c->onComplete) {
        const std::function<void()> fn = c->onComplete;  // a copy: the callback may replace it
        RunCallback(c->completeOwnerBound, c->completeOwner, fn, "Tween.OnComplete");
        if (!s.active) return;
      }
    }
  }
}

// Exceptions stop here and are logged, so a failing callback does not end the pass or the sequence
// that called it.
void TweenSystem::RunCallback(bool ownerBound, const Ref<Object>& owner, const std::function<void()>& fn,
                              const char* what) {
  // A callback bound to an owner runs only while the owner lives.
  if (!fn || (ownerBound && !owner)) return;
  try {
    fn();
  } catch (const std::exception& e) {
    log::error("{}: {}: {}", Describe(owner.get()), what, e.what());
  } catch (...) {
    log::error("{}: {}: unknown exception", Describe(owner.get()), what);
  }
}

// Children go inactive with their sequence, nested ones too, so their handles also report the end.
// No slot is freed, as callers still hold references.
void TweenSystem::Deactivate(TweenData& d) {
  d.active = false;
  if (d.kind != Kind::Sequence) return;
  for (const SequenceItem& item : d.items)
    if (!item.callback)
      if (TweenData* c = pool_->Find(item.slot, item.generation); c && c->active) Deactivate(*c);
}

void TweenSystem::Finish(std::uint32_t slot) {
  TweenData& d = *pool_->slots[slot];
  // A setter or callback run by the last Goto may have killed the tween; its OnComplete is then
  // skipped.
  if (!d.active) return;
  // Done before the callback, so Kill or Complete called from it finds the tween already over.
  Deactivate(d);
  // Goto leaves the index of the last loop, for instance 2 of 3; the finished count is 3.
  if (d.loops >= 0) d.completedLoops = d.loops;
  std::function<void()> fn = std::move(d.onComplete);
  d.onComplete = nullptr;
  const Ref<Object> owner = d.completeOwner;
  RunCallback(d.completeOwnerBound, owner, fn, "Tween.OnComplete");
}

void TweenSystem::Kill(std::uint32_t slot, bool complete) {
  TweenData& d = *pool_->slots[slot];
  if (!d.active || d.inSequence) return;
  // With the target gone there is nothing to set, so the tween ends without OnComplete even when
  // completion was asked for.
  if (!complete || !TargetAlive(d)) {
    Deactivate(d);
    return;
  }
  try {
    // Completing during the delay still needs the start and end values, which Start works out.
    if (!d.started) Start(slot);
    float t = TotalDuration(d);
    // A tween that loops for ever ends the loop it is in.
    if (d.loops < 0 && d.duration > 0.f) t = (std::floor(d.elapsed / d.duration) + 1.f) * d.duration;
    d.elapsed = t;
    Goto(slot, t);
  } catch (const std::exception& e) {
    log::error("{}: Tween: {}", Describe(d.target.get()), e.what());
    Deactivate(d);
    return;
  }
  Finish(slot);
}

// Frees the children first, since their slots are known only through the items that freeing the
// sequence clears. They left the running list when they were added, so nothing else would free
// them.
void TweenSystem::Retire(std::uint32_t slot) {
  TweenData& d = *pool_->slots[slot];
  if (d.kind == Kind::Sequence) {
    for (const SequenceItem& item : d.items)
      if (!item.callback)
        if (TweenData* c = pool_->Find(item.slot, item.generation)) {
          c->active = false;
          Retire(item.slot);
        }
  }
  pool_->Free(slot);
}

void TweenSystem::AfterRoutines(float dt) {
  const float unscaledDt = world_.time().unscaledDeltaTime;
  // Callbacks may add to the running list during the loop. The copy keeps the iteration valid, and
  // tweens made now first play in the next pass.
  pass_.assign(pool_->running.begin(), pool_->running.end());
  for (std::uint32_t slot : pass_) {
    TweenData* d = pool_->slots[slot].get();
    if (!d->active || !d->running) continue;
    if (!TargetAlive(*d)) {
      Deactivate(*d);  // a destroyed target ends its tween silently
      continue;
    }
    float step = d->unscaled ? unscaledDt : dt;
    // Written this way round so that NaN as well as a negative step reads as 0.
    if (!(step > 0.f)) step = 0.f;
    if (d->delayLeft > 0.f) {
      if (step < d->delayLeft) {
        d->delayLeft -= step;
        continue;
      }
      // The rest of the step is played at once: with 0.010 s of delay left and a 0.016 s step, the
      // tween starts 0.006 s in.
      step -= d->delayLeft;
      d->delayLeft = 0.f;
    }
    try {
      if (!d->started) Start(slot);
      d->elapsed += step;
      const float total = TotalDuration(*d);
      if (d->loops >= 0 && d->elapsed >= total) {
        // Cut back to the total, so elapsed never reports more than the full length and Goto lands
        // exactly on the end.
        d->elapsed = total;
        Goto(slot, total);
        Finish(slot);
      } else {
        Goto(slot, d->elapsed);
      }
    } catch (const std::exception& e) {
      log::error("{}: Tween: {}", Describe(pool_->slots[slot]->target.get()), e.what());
      // An exception from a child's getter or setter also arrives here, and it ends the whole
      // sequence.
      Deactivate(*pool_->slots[slot]);
    }
  }
  // Drop what is over (and children taken into sequences) from the running list, in place.
  auto& running = pool_->running;
  std::size_t kept = 0;
  for (std::size_t i = 0; i < running.size(); ++i) {
    const std::uint32_t slot = running[i];
    TweenData& d = *pool_->slots[slot];
    // A freed slot must be skipped: retiring it again would list it as free twice and give two
    // tweens the same data.
    if (!d.inUse || d.inSequence) continue;  // freed with its sequence, or played by one
    if (!d.active) {
      Retire(slot);
      continue;
    }
    // kept never passes i, so no unread entry is overwritten and the order stays the same.
    running[kept++] = slot;
  }
  running.resize(kept);
}

}  // namespace engine::tween

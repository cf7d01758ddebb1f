/*
 * Turns calls on a handle into changes of the tween's pooled data. Each call looks the slot up
 * again, and a setter that finds no active tween changes nothing but still returns the handle, so
 * chains go on. Setters just store values for the frame pass to read, while Kill and Complete go
 * through to the system.
 */
#include "engine/tween/Tween.h"

#include "engine/tween/TweenSystem.h"

#include <cmath>

namespace engine {

using tween::TweenData;

// Locks the pool for the length of one operation; data is nullptr for a stale or empty handle.
struct Tween::Access {
  std::shared_ptr<tween::Pool> pool;
  TweenData* data = nullptr;
  explicit Access(const Tween& t) : pool(t.pool_.lock()) {
    if (pool) data = pool->Find(t.slot_, t.generation_);
  }
  // Live and not yet over.
  TweenData* active() const { return data && data->active ? data : nullptr; }
};

bool Tween::IsActive() const { return Access(*this).active() != nullptr; }

void Tween::Kill(bool complete) {
  Access a(*this);
  // The named Access keeps the pool locked while completion callbacks run inside this call.
  if (a.active() && a.pool->system) a.pool->system->Kill(slot_, complete);
}

void Tween::Complete() { Kill(true); }

Tween& Tween::SetEase(Ease ease) {
  // A sequence drives its children by plain time and reads no ease.
  if (TweenData* d = Access(*this).active(); d && d->kind != tween::Kind::Sequence) d->ease = ease;
  return *this;
}

Tween& Tween::SetDelay(float seconds) {
  // A child's delay is fixed once it joins a sequence, whose append point was worked out from it.
  if (TweenData* d = Access(*this).active(); d && !d->started && !d->inSequence) {
    d->delay = std::isfinite(seconds) ? std::max(0.f, seconds) : 0.f;
    d->delayLeft = d->delay;
  }
  return *this;
}

Tween& Tween::SetLoops(int loops, LoopType type) {
  if (TweenData* d = Access(*this).active()) {
    d->loops = loops < 0 ? -1 : (loops == 0 ? 1 : loops);
    d->loopType = type;
  }
  return *this;
}

Tween& Tween::SetSnapping(bool snap) {
  if (TweenData* d = Access(*this).active()) d->snapping = snap;
  return *this;
}

Tween& Tween::SetRelative(bool relative) {
  // Start works out the final value once, so a later change would have no effect.
  if (TweenData* d = Access(*this).active(); d && !d->started) d->relative = relative;
  return *this;
}

Tween& Tween::SetUnscaledTime(bool unscaled) {
  // The frame pass reads this for top-level tweens; a child follows its sequence's clock.
  if (TweenData* d = Access(*this).active()) d->unscaled = unscaled;
  return *this;
}

Tween& Tween::OnComplete(Ref<Object> owner, std::function<void()> callback) {
  if (TweenData* d = Access(*this).active()) {
    // Noted before the move: later, an empty owner alone could not tell "none given" from
    // "destroyed".
    d->completeOwnerBound = owner.get() != nullptr;
    d->completeOwner = std::move(owner);
    d->onComplete = std::move(callback);
  }
  return *this;
}

float Tween::duration() const {
  // Reads data rather than active(), so a finished tween still reports its numbers until its slot
  // is freed.
  const TweenData* d = Access(*this).data;
  return d ? d->duration : 0.f;
}

float Tween::elapsed() const {
  const TweenData* d = Access(*this).data;
  return d ? d->elapsed : 0.f;
}

int Tween::completedLoops() const {
  const TweenData* d = Access(*this).data;
  return d ? d->completedLoops : 0;
}

}  // namespace engine

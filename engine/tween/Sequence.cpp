/*
 * Passes timeline edits on to the TweenSystem found through the handle's pool; when there is none,
 * the edit is dropped and the chain still carries on through the returned reference.
 */
#include "engine/tween/Sequence.h"

#include "engine/core/World.h"
#include "engine/tween/TweenSystem.h"

namespace engine {

namespace {
// The system that holds this handle's tween, or nullptr when it is gone.
tween::TweenSystem* SystemOf(const std::weak_ptr<tween::Pool>& pool) {
  // The lock keeps the pool alive only until this function returns, so callers use the raw system
  // pointer at once and don't store it.
  auto p = pool.lock();
  return p ? p->system : nullptr;
}
}  // namespace

Sequence& Sequence::Append(const Tween& tween) {
  if (auto* s = SystemOf(pool_)) s->Append(*this, tween);
  return *this;
}

Sequence& Sequence::Join(const Tween& tween) {
  if (auto* s = SystemOf(pool_)) s->Join(*this, tween);
  return *this;
}

Sequence& Sequence::Insert(float seconds, const Tween& tween) {
  if (auto* s = SystemOf(pool_)) s->Insert(*this, seconds, tween);
  return *this;
}

Sequence& Sequence::AppendInterval(float seconds) {
  if (auto* s = SystemOf(pool_)) s->AppendInterval(*this, seconds);
  return *this;
}

Sequence& Sequence::AppendCallback(Ref<Object> owner, std::function<void()> callback) {
  // With no system, both arguments are destroyed on return and the callback never runs.
  if (auto* s = SystemOf(pool_)) s->AppendCallback(*this, std::move(owner), std::move(callback));
  return *this;
}

Sequence& Sequence::InsertCallback(float seconds, Ref<Object> owner, std::function<void()> callback) {
  if (auto* s = SystemOf(pool_)) s->InsertCallback(*this, seconds, std::move(owner), std::move(callback));
  return *this;
}

namespace tween {
engine::Sequence NewSequence() { return NewSequence(World::current()); }
// Sequence adds no fields to Tween, so wrapping the returned handle loses nothing.
engine::Sequence NewSequence(World& world) { return engine::Sequence(TweenSystem::Of(world).MakeSequence()); }
}  // namespace tween

}  // namespace engine

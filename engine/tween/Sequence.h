#pragma once
// A timeline of tweens and callbacks that plays as one tween (for the finish screens):
//
//   Sequence s = tween::NewSequence();
//   s.Append(tween::Scale(panel, 1.f, 0.3f))         // 0 – 0.3 s
//    .Join(tween::To(group, getAlpha, setAlpha, 1.f, 0.3f))   // alongside it
//    .AppendInterval(0.2f)
//    .AppendCallback(*this, [this] { ShowButtons(); })        // at 0.5 s
//    .Insert(0.1f, tween::Rotate(icon, {0, 0, 360}, 0.5f, RotateMode::Full));
//
// Build the sequence in the frame it is made: once it has started, nothing more can be added, and
// a tween can join only before it starts (set its ease, delay and loops before adding it; its delay
// counts on the timeline). The sequence's handle kills, completes and loops the whole timeline
// (Yoyo plays it back; callbacks and the children's OnComplete run on forward plays only); Kill and
// Complete on a child's own handle do nothing while the sequence holds it. A child whose target is
// destroyed drops out silently; the rest plays on. The timeline runs linearly (the sequence's own
// ease is ignored; each child eases itself).
#include "engine/tween/Tween.h"

#include <functional>

namespace engine {

class World;

class Sequence : public Tween {
 public:
  Sequence() = default;
  // Wraps a handle made by TweenSystem::MakeSequence (use tween::NewSequence).
  explicit Sequence(const Tween& handle) : Tween(handle) {}

  // At the end of the timeline so far.
  Sequence& Append(const Tween& tween);
  // At the start of the tween appended (or joined) last.
  Sequence& Join(const Tween& tween);
  // At `seconds` from the sequence's start.
  Sequence& Insert(float seconds, const Tween& tween);
  // Moves the end of the timeline on by `seconds`.
  Sequence& AppendInterval(float seconds);
  // Callbacks bound to an owner (skipped once the owner is destroyed; an empty owner never skips).
  Sequence& AppendCallback(Ref<Object> owner, std::function<void()> callback);
  Sequence& InsertCallback(float seconds, Ref<Object> owner, std::function<void()> callback);
};

namespace tween {
// An empty sequence in the current world (or the given one), playing from the next tween pass.
engine::Sequence NewSequence();
engine::Sequence NewSequence(World& world);
}  // namespace tween

}  // namespace engine

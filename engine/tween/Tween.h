#pragma once
// A handle to a running tween: how it plays (ease, delay, loops, snapping, relative end, time) and
// what it calls when it completes. Handles are cheap to copy and stay safe for ever: once the tween
// has completed or been killed (or its world is gone), every operation on a handle does nothing and
// IsActive() is false. An empty handle (Tween{}) behaves the same, so "kill the last tween, if
// any" is a plain Kill() on the stored handle.
//
//   _ringScale = tween::To(ringRT, getSize, setSize, _maxRing, 0.4f);
//   _deltaSizeTween = tween::Scale(cursor.transform(), Vector3(0.f), 0.3f)
//                         .OnComplete(*this, [this] { _cursor->gameObject().SetActive(false); });
//   _deltaSizeTween.Kill();   // stops where it is, OnComplete never runs
//
// Settings may be changed until the tween starts (after its delay); ease, loops and snapping also
// while it plays. The start value is read when the tween starts, so a tween made while another
// still moves the same value picks up from wherever that one left it.
#include "engine/core/Object.h"
#include "engine/tween/Ease.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace engine {

namespace tween {
struct Pool;
class TweenSystem;
}

enum class LoopType {
  Restart,  // every loop plays from the start value to the end value
  Yoyo,     // every second loop plays back from the end to the start
};

// How a rotation tween turns from the start angles to the end angles.
enum class RotateMode {
  Shortest,  // each Euler angle along the shorter way round: 350° → 10° passes 0°, 20° in all
  Full,      // the numbers as given: 350° → 10° turns back 340° through 180°; 0° → 720° spins twice
};

class Tween {
 public:
  Tween() = default;

  // True from creation until the tween completes or is killed.
  bool IsActive() const;
  // Stops the tween where it is; with `complete`, first sets the end value and runs OnComplete.
  void Kill(bool complete = false);
  // Sets the end value (of the last loop; a forever-looping tween ends its current loop) and runs
  // OnComplete, then the tween is over.
  void Complete();

  // Default Ease::OutQuad.
  Tween& SetEase(Ease ease);
  // Seconds before the tween starts (and reads its start value). Negative values read as 0.
  Tween& SetDelay(float seconds);
  // Number of plays, −1 for ever (0 reads as 1).
  Tween& SetLoops(int loops, LoopType type = LoopType::Restart);
  // Values rounded to whole numbers.
  Tween& SetSnapping(bool snap = true);
  // The end value is an offset from the start value.
  Tween& SetRelative(bool relative = true);
  // Unscaled time keeps playing at time scale 0; the default is scaled game time.
  Tween& SetUnscaledTime(bool unscaled = true);
  // Called once when the tween completes (never when it is killed without completing, nor when its
  // target is destroyed), unless `owner` has been destroyed by then. Replaces an earlier callback.
  Tween& OnComplete(Ref<Object> owner, std::function<void()> callback);

  float duration() const;
  // Seconds played since the start (after the delay), over all loops.
  float elapsed() const;
  int completedLoops() const;

 protected:
  friend struct tween::Pool;
  friend class tween::TweenSystem;
  // The tween's data when the handle still names a live slot, with its system.
  struct Access;
  Tween(std::weak_ptr<tween::Pool> pool, std::uint32_t slot, std::uint32_t generation)
      : pool_(std::move(pool)), slot_(slot), generation_(generation) {}
  std::weak_ptr<tween::Pool> pool_;
  std::uint32_t slot_ = 0;
  std::uint32_t generation_ = 0;
};

}  // namespace engine

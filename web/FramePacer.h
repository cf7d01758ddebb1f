#pragma once
// Which of the page's animation frames step a game frame, so that the game keeps its target rate on
// a display of any refresh rate.
//
// A frame steps when its time reaches the next due time, less a quarter of the interval (the
// frames' times jitter); the due time then moves on by one interval from where it was, not from
// the frame. So a 90 Hz display steps two frames in three and a 144 Hz one five in twelve — 60 a
// second each, where letting every early frame go would halve them to 45 and 48. A display slower
// than the target steps every frame. After a stall (a frame more than one interval late) the due
// time starts again from that frame, so no burst of steps follows it.
#include <optional>

namespace web {

class FramePacer {
 public:
  // `now` in seconds on a steady clock; `targetFps` <= 0 steps every frame.
  bool Due(double now, int targetFps) {
    if (targetFps <= 0) {
      due_.reset();
      return true;
    }
    const double interval = 1.0 / targetFps;
    if (!due_) {
      due_ = now + interval;
      return true;
    }
    if (now < *due_ - 0.25 * interval) return false;
    *due_ = now - *due_ > interval ? now + interval : *due_ + interval;
    return true;
  }
  // The next frame steps (after a pause).
  void Reset() { due_.reset(); }

 private:
  std::optional<double> due_;
};

}  // namespace web

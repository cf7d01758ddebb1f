#pragma once
// The share of the screen's size, a side, that the 3D scene is drawn at: from kMinRenderScale to 1.
// The scene is drawn at that size and stretched over the screen; the interface is always drawn at
// the screen's full size over it, so text stays sharp.
//
// Pinned, the scale stays where it was put. Otherwise it follows the measured cost of the frames:
// every kWindow frames the median of their render times is compared with the frame budget; well
// over it the scale drops to what the pixel count predicts would fit (cost ∝ scale²), well under
// it the scale rises a step at a time. The scale moves in steps of kStep, so it settles instead of
// hunting.
#include <array>

namespace engine::gl {

inline constexpr float kMinRenderScale = 0.5f;
inline constexpr float kMaxRenderScale = 1.f;

class RenderScale {
 public:
  static constexpr int kWindow = 20;
  static constexpr float kStep = 0.05f;
  // Over budget × kHigh the scale drops; under budget × kLow it rises.
  static constexpr double kHigh = 1.05;
  static constexpr double kLow = 0.7;
  // Where a drop aims: this share of the budget.
  static constexpr double kAim = 0.85;

  // Clamped into [kMinRenderScale, 1] and to a step.
  static float Clamp(float scale);

  // Fixes the scale (clamped), or lets it follow the frames from where it is.
  void Pin(float scale);
  void Unpin();
  bool pinned() const { return pinned_; }
  // Sets the current scale without pinning it (an auto scale goes on adapting from here).
  void Set(float scale);
  // The lowest the frame times may take the scale (kMinRenderScale unless set, at least kStep): a
  // page at device pixel ratio 3 lets it go to half a CSS pixel, a sixth of the device's.
  void SetLowest(float lowest) { lowest_ = lowest > kStep ? (lowest < kMaxRenderScale ? lowest : kMaxRenderScale) : kStep; }
  float lowest() const { return lowest_; }
  float value() const { return value_; }

  // The seconds a frame may take (1/60 for 60 frames per second).
  void SetBudget(double seconds) { budget_ = seconds > 0 ? seconds : budget_; }
  double budget() const { return budget_; }

  // One frame's render time in seconds; true when the scale changed.
  bool Report(double seconds);
  // Forgets the frames measured so far (after a pause, a resize or a scale set from outside).
  void Restart() { count_ = 0; }

 private:
  float value_ = 1.f;
  bool pinned_ = false;
  float lowest_ = kMinRenderScale;
  double budget_ = 1.0 / 60.0;
  std::array<double, kWindow> samples_{};
  int count_ = 0;
};

}  // namespace engine::gl

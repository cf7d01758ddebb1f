/*
 * Turns measured frame times into a scene scale, judging each window of samples by its median so a
 * few slow frames do not move it. Pin, Unpin and Set empty the window.
 */
#include "engine/gl/RenderScale.h"

#include <algorithm>
#include <cmath>

namespace engine::gl {

float RenderScale::Clamp(float scale) {
  if (!(scale == scale)) return kMaxRenderScale;  // NaN
  const float stepped = std::round(scale / kStep) * kStep;
  return std::clamp(stepped, kMinRenderScale, kMaxRenderScale);
}

void RenderScale::Pin(float scale) {
  value_ = Clamp(scale);
  pinned_ = true;
  Restart();
}

void RenderScale::Unpin() {
  pinned_ = false;
  Restart();
}

void RenderScale::Set(float scale) {
  value_ = Clamp(scale);
  Restart();
}

bool RenderScale::Report(double seconds) {
  // The negated comparison rejects NaN as well as negative times.
  if (pinned_ || !(seconds >= 0.0)) return false;
  samples_[static_cast<std::size_t>(count_++)] = seconds;
  if (count_ < kWindow) return false;
  count_ = 0;
  std::array<double, kWindow> sorted = samples_;
  std::nth_element(sorted.begin(), sorted.begin() + kWindow / 2, sorted.end());
  const double median = sorted[kWindow / 2];
  float next = value_;
  if (median > budget_ * kHigh) {
    // The pixels' share of the cost scales with the area: aim under the budget in one move.
    const double fit = static_cast<double>(value_) * std::sqrt(budget_ * kAim / median);
    // At scale 1, a 16.7 ms budget and a 33.3 ms median, fit is about 0.652, floored below to
    // 0.65. The min guarantees a full step down before the lower limit applies.
    next = std::min(value_ - kStep, static_cast<float>(fit));
    next = std::max(lowest_, std::floor(next / kStep + 1e-4f) * kStep);
  } else if (median < budget_ * kLow) {
    next = value_ + kStep;
  }
  next = std::clamp(next, lowest_, kMaxRenderScale);
  if (std::abs(next - value_) < 1e-4f) return false;
  value_ = next;
  return true;
}

}  // namespace engine::gl

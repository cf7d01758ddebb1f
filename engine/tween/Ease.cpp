// The curves come from tweeny's easing functions (Debian's libtweeny-dev), run on 0 → 1. Its
// expo curves stop 2^-10 short of their ends and its elastic ones jump to the end from 0.999, so
// the ends are pinned here: every curve starts at exactly 0 and finishes at exactly 1.
#include "engine/tween/Ease.h"

#include <tweeny/easing.h>

#include <array>

namespace engine::tween {

namespace {

using E = tweeny::easing;

template <typename Curve>
float Run(float t) {
  return Curve::run(t, 0.f, 1.f);
}

using CurveFn = float (*)(float);

constexpr std::array<CurveFn, kEaseCount> kCurves = {
    &Run<E::linearEasing>,
    &Run<E::sinusoidalInEasing>, &Run<E::sinusoidalOutEasing>, &Run<E::sinusoidalInOutEasing>,
    &Run<E::quadraticInEasing>, &Run<E::quadraticOutEasing>, &Run<E::quadraticInOutEasing>,
    &Run<E::cubicInEasing>, &Run<E::cubicOutEasing>, &Run<E::cubicInOutEasing>,
    &Run<E::quarticInEasing>, &Run<E::quarticOutEasing>, &Run<E::quarticInOutEasing>,
    &Run<E::quinticInEasing>, &Run<E::quinticOutEasing>, &Run<E::quinticInOutEasing>,
    &Run<E::exponentialInEasing>, &Run<E::exponentialOutEasing>, &Run<E::exponentialInOutEasing>,
    &Run<E::circularInEasing>, &Run<E::circularOutEasing>, &Run<E::circularInOutEasing>,
    &Run<E::backInEasing>, &Run<E::backOutEasing>, &Run<E::backInOutEasing>,
    &Run<E::elasticInEasing>, &Run<E::elasticOutEasing>, &Run<E::elasticInOutEasing>,
    &Run<E::bounceInEasing>, &Run<E::bounceOutEasing>, &Run<E::bounceInOutEasing>,
};

constexpr std::array<std::string_view, kEaseCount> kNames = {
    "Linear",
    "InSine", "OutSine", "InOutSine",
    "InQuad", "OutQuad", "InOutQuad",
    "InCubic", "OutCubic", "InOutCubic",
    "InQuart", "OutQuart", "InOutQuart",
    "InQuint", "OutQuint", "InOutQuint",
    "InExpo", "OutExpo", "InOutExpo",
    "InCirc", "OutCirc", "InOutCirc",
    "InBack", "OutBack", "InOutBack",
    "InElastic", "OutElastic", "InOutElastic",
    "InBounce", "OutBounce", "InOutBounce",
};

}  // namespace

float Evaluate(Ease ease, float t) {
  if (!(t > 0.f)) return 0.f;  // NaN reads as the start
  if (t >= 1.f) return 1.f;
  const auto i = static_cast<std::size_t>(ease);
  if (i >= kCurves.size()) return Run<E::quadraticOutEasing>(t);
  return kCurves[i](t);
}

std::string_view EaseName(Ease ease) {
  const auto i = static_cast<std::size_t>(ease);
  return i < kNames.size() ? kNames[i] : std::string_view("OutQuad");
}

std::optional<Ease> EaseFromName(std::string_view name) {
  for (std::size_t i = 0; i < kNames.size(); ++i)
    if (kNames[i] == name) return static_cast<Ease>(i);
  return std::nullopt;
}

}  // namespace engine::tween

#pragma once
// Easing curves of tweens: linear and the in / out / in-out families of sine, quad, cubic, quart,
// quint, expo, circ, back, elastic and bounce. A tween that sets none eases out-quad.
#include <optional>
#include <string_view>

namespace engine {

enum class Ease {
  Linear,
  InSine, OutSine, InOutSine,
  InQuad, OutQuad, InOutQuad,
  InCubic, OutCubic, InOutCubic,
  InQuart, OutQuart, InOutQuart,
  InQuint, OutQuint, InOutQuint,
  InExpo, OutExpo, InOutExpo,
  InCirc, OutCirc, InOutCirc,
  InBack, OutBack, InOutBack,
  InElastic, OutElastic, InOutElastic,
  InBounce, OutBounce, InOutBounce,
};

inline constexpr Ease kDefaultEase = Ease::OutQuad;
inline constexpr int kEaseCount = static_cast<int>(Ease::InOutBounce) + 1;

namespace tween {

// The eased fraction of progress t in [0, 1]: exactly 0 at t ≤ 0 and exactly 1 at t ≥ 1; back and
// elastic curves leave [0, 1] on the way.
float Evaluate(Ease ease, float t);

// "Linear", "InSine", … "InOutBounce".
std::string_view EaseName(Ease ease);
std::optional<Ease> EaseFromName(std::string_view name);

}  // namespace tween
}  // namespace engine

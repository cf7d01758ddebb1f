#pragma once
// How a screen-space canvas's units map to pixels. Constant pixel size: one unit is `scaleFactor`
// pixels. Scale with screen size: the canvas is laid out at `referenceResolution` and scaled to
// the screen, matching the width (match 0), the height (match 1) or a blend of both in log space
// (scale = 2^lerp(log2(screenW / refW), log2(screenH / refH), match)), so that a phone of another
// shape keeps the layout's proportions along the chosen side.
#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"

#include <cstdint>

namespace engine::content {
class FieldTable;
}

namespace engine::ui {

enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };

class CanvasScaler final : public Behaviour {
 public:
  CanvasScaler() = default;
  static const content::FieldTable& Fields();

  ScaleMode uiScaleMode() const { return mode_; }
  void SetUiScaleMode(ScaleMode m);
  // Both sides must be positive: a zero or negative side is refused with a warning (content: an
  // error naming the file and object).
  Vector2 referenceResolution() const { return reference_; }
  void SetReferenceResolution(Vector2 r);
  float matchWidthOrHeight() const { return match_; }
  void SetMatchWidthOrHeight(float m);  // clamped to 0..1
  float scaleFactor() const { return constantFactor_; }
  void SetScaleFactor(float f);  // constant pixel size; must be positive

  // The canvas units → pixels factor for a screen of width × height pixels.
  float ScaleFactorFor(int width, int height) const;
  static float ScaleWithScreenSize(Vector2 reference, float match, int width, int height);

  std::uint32_t version() const { return version_; }

 private:
  ScaleMode mode_ = ScaleMode::ScaleWithScreenSize;
  Vector2 reference_{1080.f, 1920.f};
  float match_ = 0.f;
  float constantFactor_ = 1.f;
  std::uint32_t version_ = 0;
};

}  // namespace engine::ui

#include "engine/ui/CanvasScaler.h"

#include "engine/content/FieldTable.h"
#include "engine/content/Json.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"

#include <cmath>

template <>
struct engine::content::EnumNames<engine::ui::ScaleMode> {
  static constexpr EnumName<engine::ui::ScaleMode> values[] = {
      {engine::ui::ScaleMode::ConstantPixelSize, "ConstantPixelSize"},
      {engine::ui::ScaleMode::ScaleWithScreenSize, "ScaleWithScreenSize"}};
};

namespace engine::ui {

namespace {
// A reference resolution with a side that is not a positive number is a content error.
struct ReferenceCodec {
  static void Read(Vector2& out, const content::Json& v, content::ReadContext& ctx) {
    Vector2 r{};
    content::Codec<Vector2>::Read(r, v, ctx);
    if (!(r.x > 0.f) || !(r.y > 0.f))
      ctx.Fail(v, "CanvasScaler.referenceResolution needs two positive sides (a zero side divides the screen by zero)");
    out = r;
  }
  static content::Json Write(const Vector2& v) { return content::Codec<Vector2>::Write(v); }
};

std::string Where(const Behaviour& b) {
  const GameObject& go = b.gameObject();
  return (go.scene().path().empty() ? std::string("(scene made in code)") : go.scene().path()) + ": " + go.path();
}
}  // namespace

const content::FieldTable& CanvasScaler::Fields() {
  using namespace content;
  static const auto table = FieldTable::Of<CanvasScaler>({
      Property("uiScaleMode", &CanvasScaler::uiScaleMode, &CanvasScaler::SetUiScaleMode),
      Property<ReferenceCodec>("referenceResolution", &CanvasScaler::referenceResolution,
                               &CanvasScaler::SetReferenceResolution),
      Property("matchWidthOrHeight", &CanvasScaler::matchWidthOrHeight, &CanvasScaler::SetMatchWidthOrHeight),
      Property("scaleFactor", &CanvasScaler::scaleFactor, &CanvasScaler::SetScaleFactor),
  });
  return table;
}

void CanvasScaler::SetUiScaleMode(ScaleMode m) {
  mode_ = m;
  ++version_;
}

void CanvasScaler::SetReferenceResolution(Vector2 r) {
  if (!(r.x > 0.f) || !(r.y > 0.f)) {
    log::warning("{}: CanvasScaler referenceResolution ({}, {}) needs two positive sides; keeping ({}, {})",
                 Where(*this), r.x, r.y, reference_.x, reference_.y);
    return;
  }
  reference_ = r;
  ++version_;
}

void CanvasScaler::SetMatchWidthOrHeight(float m) {
  match_ = std::isfinite(m) ? std::clamp(m, 0.f, 1.f) : 0.f;
  ++version_;
}

void CanvasScaler::SetScaleFactor(float f) {
  if (!(f > 0.f) || !std::isfinite(f)) {
    log::warning("{}: CanvasScaler scaleFactor {} is not a positive number; keeping {}", Where(*this), f, constantFactor_);
    return;
  }
  constantFactor_ = f;
  ++version_;
}

float CanvasScaler::ScaleWithScreenSize(Vector2 reference, float match, int width, int height) {
  if (!(reference.x > 0.f) || !(reference.y > 0.f) || width <= 0 || height <= 0) return 1.f;
  const float logW = std::log2(static_cast<float>(width) / reference.x);
  const float logH = std::log2(static_cast<float>(height) / reference.y);
  return std::exp2(logW + (logH - logW) * std::clamp(match, 0.f, 1.f));
}

float CanvasScaler::ScaleFactorFor(int width, int height) const {
  if (mode_ == ScaleMode::ConstantPixelSize) return constantFactor_;
  return ScaleWithScreenSize(reference_, match_, width, height);
}

}  // namespace engine::ui

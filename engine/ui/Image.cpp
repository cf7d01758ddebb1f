#include "engine/ui/Image.h"

#include "engine/content/FieldTable.h"
#include "engine/ui/UiMeshBuilder.h"

#include <algorithm>
#include <array>
#include <cmath>

template <>
struct engine::content::EnumNames<engine::ui::ImageType> {
  static constexpr EnumName<engine::ui::ImageType> values[] = {{engine::ui::ImageType::Simple, "Simple"},
                                                               {engine::ui::ImageType::Sliced, "Sliced"},
                                                               {engine::ui::ImageType::Filled, "Filled"}};
};
template <>
struct engine::content::EnumNames<engine::ui::FillMethod> {
  static constexpr EnumName<engine::ui::FillMethod> values[] = {{engine::ui::FillMethod::Horizontal, "Horizontal"},
                                                                {engine::ui::FillMethod::Vertical, "Vertical"},
                                                                {engine::ui::FillMethod::Radial360, "Radial360"}};
};

namespace engine::ui {

const content::FieldTable& Image::Fields() {
  using namespace content;
  static const auto table = FieldTable::Of<Image>(&Graphic::Fields(), {
      Field("sprite", &Image::sprite_),
      Property("imageType", &Image::imageType, &Image::SetImageType),
      Property("fillMethod", &Image::fillMethod, &Image::SetFillMethod),
      Property("fillOrigin", &Image::fillOrigin, &Image::SetFillOrigin),
      Property("fillAmount", &Image::fillAmount, &Image::SetFillAmount),
      Property("fillClockwise", &Image::fillClockwise, &Image::SetFillClockwise),
      Property("preserveAspect", &Image::preserveAspect, &Image::SetPreserveAspect),
  });
  return table;
}

void Image::SetSprite(Sprite* s) {
  sprite_ = Ref<Sprite>(s);
  Changed();
}
void Image::SetImageType(ImageType t) {
  type_ = t;
  Changed();
}
void Image::SetFillMethod(FillMethod m) {
  fillMethod_ = m;
  Changed();
}
void Image::SetFillOrigin(int origin) {
  fillOrigin_ = std::clamp(origin, 0, 3);
  Changed();
}
void Image::SetFillAmount(float amount) {
  amount = std::isfinite(amount) ? std::clamp(amount, 0.f, 1.f) : 1.f;
  if (amount == fillAmount_) return;
  fillAmount_ = amount;
  Changed();
}
void Image::SetFillClockwise(bool on) {
  fillClockwise_ = on;
  Changed();
}
void Image::SetPreserveAspect(bool on) {
  preserveAspect_ = on;
  Changed();
}

std::uint64_t Image::DrawSignature() const {
  std::uint64_t h = Graphic::DrawSignature();
  if (const Sprite* s = sprite_.get())
    if (const Bitmap* b = s->bitmap())
      h = h * 1099511628211ull ^ (static_cast<std::uint64_t>(b->width()) << 32 | static_cast<std::uint32_t>(b->height()));
  return h;
}

Rect Image::DrawRect() const {
  Rect r = rect();
  const Sprite* s = sprite_.get();
  if (!preserveAspect_ || !s || type_ == ImageType::Sliced || s->size().x <= 0.f || s->size().y <= 0.f ||
      r.width <= 0.f || r.height <= 0.f)
    return r;
  const float aspect = s->size().x / s->size().y;
  Vector2 pivot(0.5f);
  if (RectTransform* rt = rectTransform()) pivot = rt->pivot();
  if (r.width / r.height > aspect) {
    const float w = r.height * aspect;
    r.x += (r.width - w) * pivot.x;
    r.width = w;
  } else {
    const float h = r.width / aspect;
    r.y += (r.height - h) * pivot.y;
    r.height = h;
  }
  return r;
}

void Image::Populate(UiMeshBuilder& mesh, float /*canvasScale*/) {
  const Sprite* s = sprite_.get();
  mesh.SetBitmap(s ? s->bitmap() : nullptr);
  const Rect r = DrawRect();
  switch (type_) {
    case ImageType::Simple:
      mesh.Quad(r.min(), r.max(), s ? s->uvMin() : Vector2(0.f), s ? s->uvMax() : Vector2(1.f), DrawColor());
      return;
    case ImageType::Sliced: PopulateSliced(mesh, r); return;
    case ImageType::Filled: PopulateFilled(mesh, r); return;
  }
}

void Image::PopulateSliced(UiMeshBuilder& mesh, const Rect& r) const {
  const Sprite* s = sprite_.get();
  const Vector2 uv0 = s ? s->uvMin() : Vector2(0.f), uv1 = s ? s->uvMax() : Vector2(1.f);
  Vector4 border = s ? s->border() : Vector4(0.f);  // left, bottom, right, top (pixels)
  const Vector2 size = s && s->size().x > 0.f && s->size().y > 0.f ? s->size() : Vector2(1.f);
  // Borders in uv, from the sprite's pixels.
  const Vector4 uvBorder(border.x / size.x * (uv1.x - uv0.x), border.y / size.y * (uv1.y - uv0.y),
                         border.z / size.x * (uv1.x - uv0.x), border.w / size.y * (uv1.y - uv0.y));
  // Borders shrink together when the rect is narrower or lower than the two of them.
  const float sx = border.x + border.z > r.width && border.x + border.z > 0.f ? r.width / (border.x + border.z) : 1.f;
  const float sy = border.y + border.w > r.height && border.y + border.w > 0.f ? r.height / (border.y + border.w) : 1.f;
  border = Vector4(border.x * sx, border.y * sy, border.z * sx, border.w * sy);
  const std::array<float, 4> xs{r.x, r.x + border.x, r.x + r.width - border.z, r.x + r.width};
  const std::array<float, 4> ys{r.y, r.y + border.y, r.y + r.height - border.w, r.y + r.height};
  const std::array<float, 4> us{uv0.x, uv0.x + uvBorder.x, uv1.x - uvBorder.z, uv1.x};
  const std::array<float, 4> vs{uv0.y, uv0.y + uvBorder.y, uv1.y - uvBorder.w, uv1.y};
  const Color c = DrawColor();
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i)
      mesh.Quad({xs[i], ys[j]}, {xs[i + 1], ys[j + 1]}, {us[i], vs[j]}, {us[i + 1], vs[j + 1]}, c);
}

void Image::PopulateFilled(UiMeshBuilder& mesh, const Rect& r) const {
  const Sprite* s = sprite_.get();
  const Vector2 uv0 = s ? s->uvMin() : Vector2(0.f), uv1 = s ? s->uvMax() : Vector2(1.f);
  const Color c = DrawColor();
  const float f = fillAmount_;
  if (f <= 0.f || r.width <= 0.f || r.height <= 0.f) return;
  auto uvAt = [&](Vector2 p) { return uv0 + (p - r.min()) / r.size() * (uv1 - uv0); };
  if (fillMethod_ == FillMethod::Horizontal || fillMethod_ == FillMethod::Vertical) {
    const int axis = fillMethod_ == FillMethod::Horizontal ? 0 : 1;
    Vector2 lo = r.min(), hi = r.max();
    const float extent = r.size()[axis] * f;
    if (fillOrigin_ % 2 == 0)
      hi[axis] = lo[axis] + extent;
    else
      lo[axis] = hi[axis] - extent;
    mesh.Quad(lo, hi, uvAt(lo), uvAt(hi), c);
    return;
  }
  if (f >= 1.f) {
    mesh.Quad(r.min(), r.max(), uv0, uv1, c);
    return;
  }
  // Radial: a fan from the centre over the boundary points between the start and end angles.
  const Vector2 centre = r.center(), half = r.size() * 0.5f;
  constexpr float kOriginAngles[4] = {-90.f, 0.f, 90.f, 180.f};  // bottom, right, top, left
  const float start = kOriginAngles[fillOrigin_ % 4];
  const float dir = fillClockwise_ ? -1.f : 1.f;
  const float sweep = 360.f * f;
  auto boundary = [&](float degrees) {
    const Vector2 d(std::cos(degrees * math::Deg2Rad), std::sin(degrees * math::Deg2Rad));
    const float tx = std::abs(d.x) > 1e-6f ? half.x / std::abs(d.x) : 1e30f;
    const float ty = std::abs(d.y) > 1e-6f ? half.y / std::abs(d.y) : 1e30f;
    return centre + d * std::min(tx, ty);
  };
  // Offsets (along the sweep) of the start, the corners inside the sweep, and the end.
  std::array<float, 6> offsets{};
  int n = 0;
  offsets[n++] = 0.f;
  const Vector2 corners[4] = {r.min(), {r.x + r.width, r.y}, r.max(), {r.x, r.y + r.height}};
  for (const Vector2& k : corners) {
    const float a = std::atan2(k.y - centre.y, k.x - centre.x) * math::Rad2Deg;
    float off = std::fmod(dir * (a - start), 360.f);
    if (off < 0.f) off += 360.f;
    if (off > 0.f && off < sweep) offsets[n++] = off;
  }
  offsets[n++] = sweep;
  std::sort(offsets.begin() + 1, offsets.begin() + n - 1);
  const std::uint32_t ci = mesh.Vertex(centre, uvAt(centre), c);
  std::uint32_t prev = 0;
  for (int i = 0; i < n; ++i) {
    const Vector2 p = boundary(start + dir * offsets[i]);  // a corner's offset gives the corner
    const std::uint32_t vi = mesh.Vertex(p, uvAt(p), c);
    if (i > 0) {
      if (fillClockwise_)
        mesh.Triangle(ci, vi, prev);
      else
        mesh.Triangle(ci, prev, vi);
    }
    prev = vi;
  }
}

}  // namespace engine::ui

#pragma once
// Base of the interface elements that draw (Image, Text): a colour, whether the pointer can hit it
// (raycastTarget), and the triangles it adds to its canvas's draw list. A Graphic lays itself out
// in its RectTransform's rect; an object without one under a canvas fills its parent's rect.
#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSignature.h"

#include <cstdint>

namespace engine::content {
class FieldTable;
}

namespace engine::ui {

class Bitmap;
class Canvas;
class UiMeshBuilder;

class Graphic : public Behaviour, public UiSignaturePart {
 public:
  static const content::FieldTable& Fields();

  const Color& color() const { return color_; }
  void SetColor(const Color& c);
  float alpha() const { return color_.a; }
  void SetAlpha(float a);
  bool raycastTarget() const { return raycastTarget_; }
  void SetRaycastTarget(bool on);
  // A colour multiplied into the drawn colour on top of color(): a button's transition tint.
  const Color& tint() const { return tint_; }
  void SetTint(const Color& c);

  // Enabled and on an active object.
  bool IsActive() const;
  RectTransform* rectTransform() const;
  // The rect it draws and is hit in, local space.
  Rect rect() const;
  Canvas* canvas() const;

  // Whether a point in local space hits it (inside the rect; subclasses may narrow it).
  virtual bool HitTest(Vector2 local) const { return rect().Contains(local); }

  // Adds its triangles in local space.
  virtual void Populate(UiMeshBuilder& mesh, float canvasScale) = 0;
  // A value that changes whenever what Populate adds may change (own values, assets, rect size).
  virtual std::uint64_t DrawSignature() const;
  std::uint64_t UiSignature() const override { return DrawSignature() * 2 + (enabled() ? 1 : 0); }

 protected:
  Graphic() = default;
  void Changed() { ++version_; }
  // The drawn colour: color × tint.
  Color DrawColor() const;

 private:
  Color color_ = Color::white();
  Color tint_ = Color::white();
  bool raycastTarget_ = true;
  std::uint32_t version_ = 0;
  friend class Text;
};

}  // namespace engine::ui

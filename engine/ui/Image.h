#pragma once
// A coloured rectangle, plain or from a sprite: Simple (the sprite stretched over the rect, or
// fitted inside it keeping its aspect with preserveAspect), Sliced (9-slice: the sprite's borders
// keep their size, the middle stretches; borders shrink together when the rect is smaller than
// they are), Filled (a part of the rect by fillAmount: Horizontal from the left or right edge,
// Vertical from the bottom or top edge, Radial360 round the centre from the bottom, right, top or
// left, clockwise unless fillClockwise is off). Without a sprite it draws plain colour.
#include "engine/ui/Graphic.h"
#include "engine/ui/Sprite.h"

namespace engine::ui {

enum class ImageType { Simple, Sliced, Filled };
enum class FillMethod { Horizontal, Vertical, Radial360 };

class Image final : public Graphic {
 public:
  Image() = default;
  static const content::FieldTable& Fields();

  Sprite* sprite() const { return sprite_.get(); }
  void SetSprite(Sprite* s);
  ImageType imageType() const { return type_; }
  void SetImageType(ImageType t);
  FillMethod fillMethod() const { return fillMethod_; }
  void SetFillMethod(FillMethod m);
  // Horizontal: 0 left, 1 right. Vertical: 0 bottom, 1 top. Radial360: 0 bottom, 1 right, 2 top, 3 left.
  int fillOrigin() const { return fillOrigin_; }
  void SetFillOrigin(int origin);
  float fillAmount() const { return fillAmount_; }
  void SetFillAmount(float amount);  // clamped to 0..1
  bool fillClockwise() const { return fillClockwise_; }
  void SetFillClockwise(bool on);
  bool preserveAspect() const { return preserveAspect_; }
  void SetPreserveAspect(bool on);

  void Populate(UiMeshBuilder& mesh, float canvasScale) override;
  std::uint64_t DrawSignature() const override;

 private:
  // The rect drawn: the whole rect, or the aspect-fitted part of it.
  Rect DrawRect() const;
  void PopulateSliced(UiMeshBuilder& mesh, const Rect& r) const;
  void PopulateFilled(UiMeshBuilder& mesh, const Rect& r) const;

  Ref<Sprite> sprite_;
  ImageType type_ = ImageType::Simple;
  FillMethod fillMethod_ = FillMethod::Radial360;
  int fillOrigin_ = 0;
  float fillAmount_ = 1.f;
  bool fillClockwise_ = true;
  bool preserveAspect_ = false;
};

}  // namespace engine::ui

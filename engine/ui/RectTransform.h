#pragma once
// The layout of an object under a canvas: anchors in the parent's rect, a pivot, an anchored
// position and a size delta. RectTransform is a component beside the object's Transform, which
// stays the object's transform for the hierarchy: the rect transform drives the Transform's local
// x and y (the pivot's place in the parent's rect, relative to the parent's pivot); its rotation,
// scale and local z are the Transform's own. So `transform().position()` of an element under a
// screen-space overlay canvas is its pivot in screen pixels, and under a camera or world canvas a
// world point, as for any object.
//
// Rect arithmetic (parent rect P in the parent's local space, origin at the parent's pivot):
//   anchor box   = P.min + anchorMin·P.size … P.min + anchorMax·P.size
//   size         = (anchorMax − anchorMin)·P.size + sizeDelta
//   pivot point  = lerp(anchor box, pivot) + anchoredPosition          (the Transform's local x, y)
//   rect         = (−pivot·size, size) in this object's local space
// The parent rect is that of the nearest ancestor with a RectTransform, or of the canvas (the
// screen divided by the canvas scaler's factor). Every query below computes from the current
// values at once, so a screen resize or an anchor change shows in the next call.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/ui/UiSignature.h"

#include <array>
#include <cstdint>

namespace engine::content {
class FieldTable;
}

namespace engine::ui {

class Canvas;

// An axis-aligned rectangle: its bottom-left corner and size.
struct Rect {
  float x = 0, y = 0, width = 0, height = 0;
  Vector2 min() const { return {x, y}; }
  Vector2 max() const { return {x + width, y + height}; }
  Vector2 size() const { return {width, height}; }
  Vector2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
  bool Contains(Vector2 p) const { return p.x >= x && p.y >= y && p.x <= x + width && p.y <= y + height; }
  bool operator==(const Rect&) const = default;
};

// Marks a canvas pass (layout, drawing, ray cast): inside it, rects are computed once and reused.
struct LayoutPassScope {
  LayoutPassScope();
  ~LayoutPassScope();
  LayoutPassScope(const LayoutPassScope&) = delete;
  LayoutPassScope& operator=(const LayoutPassScope&) = delete;
  // Inside a pass: true when `stamp` is this pass's (the cached value is good); else stamps it.
  static bool Cached(std::uint64_t& stamp);
};

class RectTransform final : public Component, public UiSignaturePart {
 public:
  RectTransform();
  ~RectTransform() override;
  static const content::FieldTable& Fields();
  // Marks that an object may have gained or lost a canvas or a rect transform (canvases and rect
  // transforms call it as they come and go): the layout parents each rect transform keeps are found
  // again, as they are after any hierarchy edit or enabling of a behaviour in the world.
  static void StructureChanged();

  Vector2 anchorMin() const { return anchorMin_; }
  void SetAnchorMin(Vector2 v);
  Vector2 anchorMax() const { return anchorMax_; }
  void SetAnchorMax(Vector2 v);
  Vector2 pivot() const { return pivot_; }
  void SetPivot(Vector2 v);
  Vector2 anchoredPosition() const { return anchoredPosition_; }
  void SetAnchoredPosition(Vector2 v);
  Vector2 sizeDelta() const { return sizeDelta_; }
  void SetSizeDelta(Vector2 v);
  // Sets sizeDelta so that the rect has this size along an axis (0 = x, 1 = y) in its parent.
  void SetSizeWithCurrentAnchors(int axis, float size);

  // The Transform's local rotation and scale, here too for UI code.
  Quaternion localRotation() const;
  void SetLocalRotation(const Quaternion& q);
  Vector3 localScale() const;
  void SetLocalScale(const Vector3& s);

  // This object's rect in its local space (origin at the pivot). A negative size is drawn and hit
  // as zero (with one warning naming the scene file and object).
  Rect rect() const;
  // The rect of the parent it is laid out in (parent local space, origin at the parent's pivot).
  Rect parentRect() const;
  // The four corners in world space: bottom-left, top-left, top-right, bottom-right.
  std::array<Vector3, 4> GetWorldCorners() const;
  // The bounding rectangle of the corners on the screen in pixels, origin bottom-left (the corners
  // through the canvas's camera for camera and world canvases).
  Rect screenRect() const;
  // The screen point of the rect's centre.
  Vector2 screenCenter() const;

  // The root canvas this object is laid out under, or nullptr.
  Canvas* canvas() const;

  // Grows on every change of the values above (not of the parent's): what layout caches compare.
  std::uint32_t version() const { return version_; }
  std::uint64_t UiSignature() const override { return version_; }

  // Writes the pivot point into the Transform's local x, y when it differs (the layout pass and
  // every setter call it). Brings the chain above up to date first.
  void SyncTransform() const;

 private:
  friend struct Layout;
  void Changed();
  // rect() for an object known to hold no enabled root canvas: laid out in its parent's rect.
  Rect RectUnderParent() const;
  // Where this object is laid out: its own root canvas if it is one, else the nearest ancestor that
  // is a root canvas or has a rect transform. Found again when the world's edit count or the
  // structure count moves, so the walks up the hierarchy skip the component look-ups.
  struct LayoutLinks {
    Canvas* ownRoot = nullptr;
    Canvas* parentCanvas = nullptr;
    const RectTransform* parentRect = nullptr;
    std::uint64_t edits = 0, structure = 0;
    bool valid = false;
  };
  const LayoutLinks& Links() const;

  Vector2 anchorMin_{0.5f};
  Vector2 anchorMax_{0.5f};
  Vector2 pivot_{0.5f};
  Vector2 anchoredPosition_{0.f};
  Vector2 sizeDelta_{100.f};
  std::uint32_t version_ = 0;
  mutable bool warnedNegative_ = false;
  mutable Rect cachedRect_;
  mutable std::uint64_t rectStamp_ = 0;
  mutable LayoutLinks links_;
};

}  // namespace engine::ui

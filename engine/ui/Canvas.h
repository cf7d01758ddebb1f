#pragma once
// The root of a tree of interface elements. A screen-space overlay canvas covers the screen and
// is drawn over every camera; a screen-space camera canvas stands at `planeDistance` in front of
// its `worldCamera`, facing it and filling its view (without a camera it acts as an overlay); a
// world-space canvas is an object of the scene, sized by its own RectTransform. Canvases are drawn
// by `sortingOrder`, then in hierarchy order. A canvas under another canvas is part of the outer
// one (only root canvases sort and draw on their own).
//
// Overlay and camera canvases are placed by the engine: their Transform is written each layout
// pass (overlay: position at the screen centre in pixels, scale = the canvas scaler's factor), so
// the world placement of everything below is in screen pixels for an overlay canvas.
#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiDrawList.h"
#include "engine/ui/UiSignature.h"

#include <cstdint>
#include <optional>

namespace engine {
class Camera;
}

namespace engine::content {
class FieldTable;
}

namespace engine::ui {

enum class RenderMode { ScreenSpaceOverlay, ScreenSpaceCamera, WorldSpace };

class Canvas final : public Behaviour, public UiSignaturePart {
 public:
  Canvas();
  ~Canvas() override;
  static const content::FieldTable& Fields();

  RenderMode renderMode() const { return renderMode_; }
  void SetRenderMode(RenderMode mode);
  // The camera a camera canvas renders and takes input through; for a world canvas the camera that
  // takes its input (the main camera when none is set).
  Camera* worldCamera() const { return worldCamera_.get(); }
  void SetWorldCamera(Camera* camera);
  float planeDistance() const { return planeDistance_; }
  void SetPlaneDistance(float d);
  int sortingOrder() const { return sortingOrder_; }
  void SetSortingOrder(int order);

  // The outermost enabled canvas at or above this one.
  Canvas& rootCanvas();
  bool isRootCanvas() const;
  // How the canvas actually works now: a camera canvas without a live camera works as an overlay.
  UiSpace space() const;
  // Canvas units to screen pixels: the canvas scaler's factor, 1 without one (world canvases: 1).
  float scaleFactor() const;
  // The canvas rect in its local space (origin at the screen's centre for screen-space canvases):
  // the screen's safe area divided by the scale factor for screen-space canvases (the whole screen
  // without insets), its RectTransform's rect for world ones.
  Rect rect() const;
  // The camera through which screen points map onto this canvas: nullptr for an overlay.
  Camera* eventCamera() const;

  // A world point of this canvas to a screen pixel (origin bottom-left).
  Vector2 WorldToScreenPoint(const Vector3& world) const;
  // The screen point on the plane z = 0 of `local`'s space; false when the ray misses the plane.
  bool ScreenPointToLocal(const Transform& local, Vector2 screen, Vector2& out) const;

  // Writes the placement of an overlay or camera canvas into its Transform (when it differs).
  void PlaceRoot() const;

  // The draw list of this canvas (root canvases, after CollectCanvasDraws).
  const UiCanvasDraw& draw() const { return draw_; }
  // A nested canvas matters to the outer one by being on or off.
  std::uint64_t UiSignature() const override { return enabled() ? 1 : 0; }

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend struct CanvasPass;
  void Changed() { ++version_; }
  Rect ComputeRect() const;
  float ComputeScaleFactor() const;

  RenderMode renderMode_ = RenderMode::ScreenSpaceOverlay;
  Ref<Camera> worldCamera_;
  float planeDistance_ = 100.f;
  int sortingOrder_ = 0;
  std::uint32_t version_ = 0;

  // Layout and drawing state kept between frames (see CanvasPass).
  UiCanvasDraw draw_;
  std::uint64_t signature_ = 0;
  bool laidOut_ = false;
  bool drawDirty_ = true;
  mutable Rect cachedRect_;
  mutable float cachedScale_ = 1.f;
  mutable std::uint64_t rectStamp_ = 0, scaleStamp_ = 0;
};

}  // namespace engine::ui

#pragma once
// What the interface hands the renderer: for every canvas to draw, one vertex/index list in
// batches that share a bitmap, and the matrix that takes its vertices to clip space. The model
// side (engine/ui) rebuilds a canvas's list only when something under it changed; engine/gl
// uploads it and draws one call per batch.
#include "engine/core/Math.h"
#include "engine/ui/Bitmap.h"

#include <cstdint>
#include <vector>

namespace engine {
class Camera;
class World;
}

namespace engine::ui {

struct UiVertex {
  Vector3 position;  // world space of the canvas (overlay canvases: screen pixels, z = 0)
  Vector2 uv;
  Color color;       // premultiplied by nothing: straight alpha, canvas-group alpha applied
};

struct UiBatch {
  const Bitmap* bitmap = nullptr;  // nullptr: untextured (white)
  std::uint32_t firstIndex = 0;
  std::uint32_t indexCount = 0;
};

enum class UiSpace {
  Overlay,     // after every camera, over the whole frame
  Camera,      // through its camera at the plane distance, after the 3D pass, depth-tested
  World,       // in the scene, with the transparent pass
};

struct UiCanvasDraw {
  UiSpace space = UiSpace::Overlay;
  int sortingOrder = 0;
  Matrix4x4 viewProjection{1.f};  // vertices → clip space for this frame
  // Camera space: the camera whose pass draws it (through that pass's own view-projection);
  // nullptr, or a camera not drawn this frame: drawn as an overlay with viewProjection.
  const Camera* camera = nullptr;
  std::vector<UiVertex> vertices;
  std::vector<std::uint32_t> indices;  // triangles, counter-clockwise on screen
  std::vector<UiBatch> batches;        // in draw order
  // Grows when the lists change (re-upload). Best drawn from one process-wide counter: the
  // renderer keys its buffers by the list's address, and a new canvas at a freed one's address
  // with an equal version and equal counts would show the old geometry until it changes.
  std::uint64_t version = 0;
};

// Brings every active canvas of the world's loaded scenes up to date for a screen of width ×
// height pixels and lists them in draw order (sorting order, then hierarchy order).
void CollectCanvasDraws(World& world, int width, int height, std::vector<const UiCanvasDraw*>& out);

}  // namespace engine::ui

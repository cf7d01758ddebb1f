#pragma once
// Draws the interface: each frame the canvases that engine/ui lists (ui::CollectCanvasDraws), in
// the order listed (sorting order, then hierarchy order):
//   - world-space canvases inside every camera's pass after its transparent items, through that
//     camera, depth-tested against the scene without writing depth;
//   - screen-space-camera canvases inside their own camera's pass the same way (one whose camera
//     is not drawn this frame goes with the overlays);
//   - overlay canvases after every camera, over the whole frame, through their own matrix.
// One draw call per batch. Each bitmap gets a GPU texture by id, refreshed when its version
// changes; Alpha8 bitmaps are sampled as coverage (white × coverage, tinted by the vertex colour),
// RGBA8 ones as colour × vertex colour; blending is straight alpha. A canvas's vertex and index
// lists are uploaded again only when its version changes.
#include "engine/gl/Renderer.h"
#include "engine/ui/UiDrawList.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

namespace engine::gl {

class Program;

class UiPass final : public RenderFeature {
 public:
  // Where the frame's canvases come from: ui::CollectCanvasDraws (the default), or a test's own lists.
  using Source = std::function<void(World& world, int width, int height, std::vector<const ui::UiCanvasDraw*>& out)>;

  explicit UiPass(Source source = {});
  ~UiPass() override;
  UiPass(const UiPass&) = delete;
  UiPass& operator=(const UiPass&) = delete;

  void BeginFrame(World& world, int width, int height) override;
  void DrawInCamera(const CameraPass& pass) override;
  void DrawOverlay(const FrameView& view) override;

  // Draw calls and canvases of the last frame.
  int drawCalls() const { return drawCalls_; }
  int canvasesDrawn() const { return canvasesDrawn_; }
  // GPU textures held (one per bitmap seen lately).
  std::size_t textureCount() const { return textures_.size(); }

 private:
  struct GpuList {
    unsigned vertexArray = 0, vertexBuffer = 0, indexBuffer = 0;
    std::uint64_t version = 0;
    std::size_t vertexCount = 0, indexCount = 0;
    bool valid = false;  // every index names a vertex and every batch lies inside the index list
    std::uint64_t lastFrame = 0;
  };
  struct GpuTexture {
    unsigned texture = 0;
    std::uint64_t version = 0;
    int width = 0, height = 0;
    std::uint64_t lastFrame = 0;
  };
  void Draw(const ui::UiCanvasDraw& draw, const Matrix4x4& viewProjection, bool depthTested);
  GpuList* Upload(const ui::UiCanvasDraw& draw);
  unsigned TextureOf(const ui::Bitmap* bitmap);
  void Sweep();

  Source source_;
  std::unique_ptr<Program> program_;
  int viewProjectionUniform_ = -1, textureUniform_ = -1;
  unsigned white_ = 0;
  std::vector<const ui::UiCanvasDraw*> draws_;
  std::vector<const Camera*> camerasDrawn_;
  std::unordered_map<const ui::UiCanvasDraw*, GpuList> lists_;
  std::unordered_map<std::uint64_t, GpuTexture> textures_;
#ifdef __EMSCRIPTEN__
  std::vector<std::uint8_t> expanded_;  // coverage bitmaps as RGBA for WebGL 2, which cannot swizzle
#endif
  std::uint64_t frame_ = 0;
  int drawCalls_ = 0;
  int canvasesDrawn_ = 0;
};

// Gives every renderer made from now on a UiPass fed by ui::CollectCanvasDraws (once per process).
void RegisterUiPass();

}  // namespace engine::gl

#pragma once
// The scene's own target and what brings it onto the screen.
//
// When the scene is drawn below the screen's size (RenderScale) or smoothed after drawing, the
// cameras draw into this target (a colour texture and a depth buffer, made again when the size
// changes) and Present puts it over the screen's rectangle of the real target: stretched with
// bilinear filtering, after the edge-smoothing pass at the scene's own size — a cheap post-process
// antialiasing that blends along an edge where the luma contrast says there is one, in place of
// multisampling, which costs software rasterisers 1.6–1.8× the frame.
//
// Every GPU object of the pass is made in CreateObjects and freed in FreeObjects, so a lost
// context can make them again.
#include "engine/core/Application.h"

#include <memory>

namespace engine::gl {

class Program;

class PostPass {
 public:
  PostPass();
  ~PostPass();
  PostPass(const PostPass&) = delete;
  PostPass& operator=(const PostPass&) = delete;

  // Makes the target width × height (at least 1 × 1) when it is not already, and binds it.
  void Begin(int width, int height);
  unsigned framebuffer() const { return framebuffer_; }
  int width() const { return width_; }
  int height() const { return height_; }

  // Draws the target over `rect` of `framebuffer`, smoothed when asked (at the scene's own size)
  // and stretched when the sizes differ: a blit, or a bilinear draw into a multisampled target,
  // which a blit cannot write.
  // Leaves `framebuffer` bound with the viewport on `rect`, depth testing and blending off.
  void Present(unsigned framebuffer, const PixelRect& rect, bool smooth, bool multisampledTarget);

 private:
  void CreateObjects();
  void Draw(unsigned source, bool smooth, int originX, int originY);
  // The smoothed copy of a stretched scene, made with the target's size when first needed.
  void MakeSmoothTarget();
  void FreeObjects();
  void FreeTarget();

  std::unique_ptr<Program> program_;
  int sourceUniform_ = -1, originUniform_ = -1, smoothUniform_ = -1;
  unsigned vertexArray_ = 0;
  unsigned framebuffer_ = 0, color_ = 0, depth_ = 0;
  unsigned smoothFramebuffer_ = 0, smoothColor_ = 0;
  int width_ = 0, height_ = 0;
};

}  // namespace engine::gl

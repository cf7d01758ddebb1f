#pragma once
// An AppWindow without a window: renders into a multisampled framebuffer object of a fixed size on
// an offscreen context (see Context.h) and reads the frame back. Headless --screenshot runs and
// the renderer's tests use it. Opening it sets Screen's surface to the image's size.
#include "engine/app/Window.h"
#include "engine/gl/Context.h"
#include "engine/gl/Renderer.h"
#include "engine/gl/Screenshot.h"

#include <memory>
#include <string>

namespace engine::gl {

class OffscreenView final : public AppWindow {
 public:
  // nullptr with `why` when no offscreen context or framebuffer can be made.
  static std::unique_ptr<OffscreenView> Open(int width, int height, std::string& why);
  ~OffscreenView() override;

  void PumpEvents(InputFeed&) override {}
  bool closeRequested() const override { return false; }
  void Render(World& world) override;
  void Present() override {}
  bool SaveScreenshot(const std::filesystem::path& file) override;
  bool vsync() const override { return false; }
  // Nothing times an offscreen frame: an unpinned scale stays at 1.
  void SetRenderScale(std::optional<float> pinned) override { renderer_->renderScale().Pin(pinned.value_or(1.f)); }
  float renderScale() const override { return renderer_->stats().renderScale; }

  // The frame last rendered: the game's screen in it (the whole image when no column is set).
  Image ReadPixels();
  Renderer& renderer() { return *renderer_; }
  const Context& context() const { return *context_; }
  int width() const { return width_; }
  int height() const { return height_; }

 private:
  OffscreenView() = default;
  bool CreateTargets(std::string& why);

  std::unique_ptr<Context> context_;
  int width_ = 0, height_ = 0;
  unsigned drawFramebuffer_ = 0, colorMultisample_ = 0, depthMultisample_ = 0;
  unsigned resolveFramebuffer_ = 0, colorResolved_ = 0;
  std::unique_ptr<Renderer> renderer_;
};

}  // namespace engine::gl

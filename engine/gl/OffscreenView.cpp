#include "engine/gl/OffscreenView.h"

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/gl/GlHeaders.h"

#include <algorithm>
#include <stdexcept>

namespace engine::gl {

std::unique_ptr<OffscreenView> OffscreenView::Open(int width, int height, std::string& why) {
  std::unique_ptr<OffscreenView> view(new OffscreenView());
  view->width_ = std::max(width, 1);
  view->height_ = std::max(height, 1);
  view->context_ = CreateOffscreenContext(why);
  if (!view->context_) return nullptr;
  if (!view->CreateTargets(why)) return nullptr;
  try {
    view->renderer_ = std::make_unique<Renderer>();
    // The target is multisampled already: at full scale the scene is drawn into it directly.
    view->renderer_->settings().antialiasing = Antialiasing::Multisample;
  } catch (const std::exception& e) {
    why = e.what();
    return nullptr;
  }
  log::debug("offscreen view {}x{}: {} on {}", view->width_, view->height_, VersionString(),
             view->context_->description());
  Screen::SetSize(view->width_, view->height_);
  return view;
}

bool OffscreenView::CreateTargets(std::string& why) {
  GLint maxSamples = 0;
  glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
  const GLsizei samples = std::min<GLint>(4, maxSamples);
  GLint maxSize = 0;
  glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maxSize);
  if (width_ > maxSize || height_ > maxSize) {
    why = "the image is larger than the driver's largest renderbuffer (" + std::to_string(maxSize) + ")";
    return false;
  }

  glGenRenderbuffers(1, &colorMultisample_);
  glBindRenderbuffer(GL_RENDERBUFFER, colorMultisample_);
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, width_, height_);
  glGenRenderbuffers(1, &depthMultisample_);
  glBindRenderbuffer(GL_RENDERBUFFER, depthMultisample_);
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, width_, height_);
  glGenFramebuffers(1, &drawFramebuffer_);
  glBindFramebuffer(GL_FRAMEBUFFER, drawFramebuffer_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colorMultisample_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthMultisample_);
  const GLenum drawStatus = glCheckFramebufferStatus(GL_FRAMEBUFFER);

  glGenRenderbuffers(1, &colorResolved_);
  glBindRenderbuffer(GL_RENDERBUFFER, colorResolved_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width_, height_);
  glGenFramebuffers(1, &resolveFramebuffer_);
  glBindFramebuffer(GL_FRAMEBUFFER, resolveFramebuffer_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colorResolved_);
  const GLenum resolveStatus = glCheckFramebufferStatus(GL_FRAMEBUFFER);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glBindRenderbuffer(GL_RENDERBUFFER, 0);
  if (drawStatus != GL_FRAMEBUFFER_COMPLETE || resolveStatus != GL_FRAMEBUFFER_COMPLETE) {
    why = "the offscreen framebuffer is incomplete";
    return false;
  }
  return true;
}

OffscreenView::~OffscreenView() {
  if (!context_) return;
  context_->MakeCurrent();
  renderer_.reset();
  glDeleteFramebuffers(1, &drawFramebuffer_);
  glDeleteFramebuffers(1, &resolveFramebuffer_);
  glDeleteRenderbuffers(1, &colorMultisample_);
  glDeleteRenderbuffers(1, &depthMultisample_);
  glDeleteRenderbuffers(1, &colorResolved_);
}

void OffscreenView::Render(World& world) {
  context_->MakeCurrent();
  renderer_->Render(world, drawFramebuffer_, width_, height_);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, drawFramebuffer_);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolveFramebuffer_);
  glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

Image OffscreenView::ReadPixels() {
  context_->MakeCurrent();
  // The game's screen, without the bars a wider image holds beside it.
  const PixelRect& v = renderer_->viewport();
  Image image = v.width > 0 ? gl::ReadPixels(resolveFramebuffer_, v.x, v.y, v.width, v.height)
                            : gl::ReadPixels(resolveFramebuffer_, width_, height_);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  return image;
}

bool OffscreenView::SaveScreenshot(const std::filesystem::path& file) {
  std::string why;
  if (WritePng(file, ReadPixels(), why)) return true;
  log::error("--screenshot: cannot write {}: {}", file.string(), why);
  return false;
}

}  // namespace engine::gl

// Offscreen GL contexts: EGL on Mesa's surfaceless platform (no display server at all), a pbuffer
// on EGL's default display, or a hidden SDL window, in that order.
#include "engine/gl/Context.h"
#include "engine/gl/GlHeaders.h"

#include <epoxy/egl.h>

#include <fmt/format.h>

#include <cstring>

namespace engine::gl {

namespace {

bool hasExtension(const char* list, const char* name) {
  if (!list) return false;
  const std::size_t n = std::strlen(name);
  for (const char* p = list; (p = std::strstr(p, name)) != nullptr; p += n)
    if ((p == list || p[-1] == ' ') && (p[n] == ' ' || p[n] == '\0')) return true;
  return false;
}

std::string eglErrorText() { return fmt::format("EGL error 0x{:04x}", static_cast<unsigned>(eglGetError())); }

class EglContext final : public Context {
 public:
  ~EglContext() override {
    eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (surface_ != EGL_NO_SURFACE) eglDestroySurface(display_, surface_);
    if (context_ != EGL_NO_CONTEXT) eglDestroyContext(display_, context_);
    // The display stays initialized: every context on the same platform shares it, and
    // terminating it would unload the driver under the other contexts (and under leak checkers).
  }
  void MakeCurrent() override { eglMakeCurrent(display_, surface_, surface_, context_); }
  std::string description() const override { return how_; }

  // Surfaceless when `pbuffer` is false (the display must support EGL_KHR_surfaceless_context).
  static std::unique_ptr<EglContext> Create(EGLDisplay display, bool pbuffer, std::string how, std::string& why) {
    EGLint major = 0, minor = 0;
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, &major, &minor)) {
      why = "no EGL display (" + eglErrorText() + ")";
      return nullptr;
    }
    auto ctx = std::unique_ptr<EglContext>(new EglContext(display, std::move(how)));
    const char* extensions = eglQueryString(display, EGL_EXTENSIONS);
    if (!pbuffer && !hasExtension(extensions, "EGL_KHR_surfaceless_context")) {
      why = "the EGL display has no surfaceless contexts";
      return nullptr;
    }
    if (!eglBindAPI(EGL_OPENGL_API)) {
      why = "EGL has no desktop OpenGL (" + eglErrorText() + ")";
      return nullptr;
    }
    const EGLint configAttributes[] = {EGL_SURFACE_TYPE, pbuffer ? EGL_PBUFFER_BIT : 0,
                                       EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT,
                                       EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8,
                                       EGL_NONE};
    EGLConfig config = EGL_NO_CONFIG_KHR;
    EGLint found = 0;
    if (!eglChooseConfig(display, configAttributes, &config, 1, &found) || found == 0) {
      if (pbuffer || !hasExtension(extensions, "EGL_KHR_no_config_context")) {
        why = "no EGL config for OpenGL (" + eglErrorText() + ")";
        return nullptr;
      }
      config = EGL_NO_CONFIG_KHR;
    }
    const EGLint contextAttributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 3,
                                        EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                                        EGL_NONE};
    ctx->context_ = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes);
    if (ctx->context_ == EGL_NO_CONTEXT) {
      why = "no OpenGL 3.3 core context (" + eglErrorText() + ")";
      return nullptr;
    }
    if (pbuffer) {
      // The renderer draws into its own framebuffer object; the pbuffer only makes the context current.
      const EGLint surfaceAttributes[] = {EGL_WIDTH, 16, EGL_HEIGHT, 16, EGL_NONE};
      ctx->surface_ = eglCreatePbufferSurface(display, config, surfaceAttributes);
      if (ctx->surface_ == EGL_NO_SURFACE) {
        why = "no pbuffer (" + eglErrorText() + ")";
        return nullptr;
      }
    }
    if (!eglMakeCurrent(display, ctx->surface_, ctx->surface_, ctx->context_)) {
      why = "cannot make the context current (" + eglErrorText() + ")";
      return nullptr;
    }
    if (!CheckVersion(why)) return nullptr;
    return ctx;
  }

 private:
  EglContext(EGLDisplay display, std::string how) : display_(display), how_(std::move(how)) {}

  EGLDisplay display_;
  EGLContext context_ = EGL_NO_CONTEXT;
  EGLSurface surface_ = EGL_NO_SURFACE;
  std::string how_;
};

// SDL's window, hidden: the last resort, which needs a display server.
class HiddenWindowContext final : public Context {
 public:
  explicit HiddenWindowContext(std::unique_ptr<SdlContext> window) : window_(std::move(window)) {}
  void MakeCurrent() override { window_->MakeCurrent(); }
  std::string description() const override { return "hidden SDL window"; }

 private:
  std::unique_ptr<SdlContext> window_;
};

}  // namespace

std::unique_ptr<Context> CreateOffscreenContext(std::string& why) {
  std::string reasons;
  auto note = [&](const char* what, const std::string& reason) {
    if (!reasons.empty()) reasons += "; ";
    reasons += fmt::format("{}: {}", what, reason);
  };
  std::string reason;

  const char* client = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
  if (hasExtension(client, "EGL_MESA_platform_surfaceless") && hasExtension(client, "EGL_EXT_platform_base")) {
    EGLDisplay display = eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (auto ctx = EglContext::Create(display, false, "EGL surfaceless", reason)) return ctx;
    note("EGL surfaceless", reason);
  } else {
    note("EGL surfaceless", "not offered by the EGL library");
  }

  if (auto ctx = EglContext::Create(eglGetDisplay(EGL_DEFAULT_DISPLAY), true, "EGL pbuffer", reason)) return ctx;
  note("EGL pbuffer", reason);

  SdlContext::Options hidden;
  hidden.title = "offscreen";
  hidden.width = 16;
  hidden.height = 16;
  hidden.resizable = false;
  hidden.hidden = true;
  hidden.requireDisplay = false;
  if (auto window = SdlContext::Create(hidden, reason)) return std::make_unique<HiddenWindowContext>(std::move(window));
  note("hidden SDL window", reason);

  why = reasons;
  return nullptr;
}

}  // namespace engine::gl

// The SDL window and its GL context, and the version checks every context goes through.
#include "engine/gl/Context.h"
#include "engine/gl/GlHeaders.h"

#include <SDL.h>

#include <fmt/format.h>

#include <cstdlib>

namespace engine::gl {

bool CheckVersion(std::string& why) {
  const int version = epoxy_gl_version();  // 33 for 3.3
  if (version >= 33 && !epoxy_is_desktop_gl()) {
    why = "the context is OpenGL ES, not desktop OpenGL";
    return false;
  }
  if (version < 33) {
    why = fmt::format("OpenGL {}.{} is older than 3.3 ({})", version / 10, version % 10, VersionString());
    return false;
  }
  return true;
}

std::string VersionString() {
  auto text = [](GLenum name) {
    const auto* s = reinterpret_cast<const char*>(glGetString(name));
    return s ? std::string(s) : std::string("?");
  };
  return fmt::format("OpenGL {}, {}", text(GL_VERSION), text(GL_RENDERER));
}

std::unique_ptr<SdlContext> SdlContext::Create(const Options& options, std::string& why) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    why = fmt::format("SDL has no video ({})", SDL_GetError());
    return nullptr;
  }
  std::unique_ptr<SdlContext> self(new SdlContext());
  if (options.requireDisplay) {
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    const std::string name = driver ? driver : "";
    if ((name == "offscreen" || name == "dummy") && !(asked && name == asked)) {
      why = "SDL found no display, only its " + name + " video driver";
      return nullptr;
    }
  }
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
  if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
  flags |= options.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
  // No multisampling: the renderer smooths edges in a post pass (RenderSettings::antialiasing),
  // which costs a software rasteriser far less.
  for (int samples : {0}) {
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, samples > 0 ? 1 : 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples);
    self->window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                     options.width, options.height, flags);
    if (!self->window_) continue;
    self->context_ = SDL_GL_CreateContext(self->window_);
    if (self->context_) break;
    SDL_DestroyWindow(self->window_);
    self->window_ = nullptr;
  }
  if (!self->window_ || !self->context_) {
    why = fmt::format("no window with an OpenGL 3.3 core context ({})", SDL_GetError());
    return nullptr;
  }
  if (SDL_GL_MakeCurrent(self->window_, self->context_) != 0) {
    why = fmt::format("cannot make the window's context current ({})", SDL_GetError());
    return nullptr;
  }
  if (!CheckVersion(why)) return nullptr;
  self->swapIntervalSet_ = !options.hidden && SDL_GL_SetSwapInterval(1) == 0;
  return self;
}

SdlContext::~SdlContext() {
  if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
  if (window_) SDL_DestroyWindow(window_);
  // SDL's video stays initialized until the process ends: quitting it unloads the display and GL
  // libraries, whose process-lifetime allocations leak checkers then report from unknown code.
}

void SdlContext::MakeCurrent() { SDL_GL_MakeCurrent(window_, static_cast<SDL_GLContext>(context_)); }

void SdlContext::Swap() { SDL_GL_SwapWindow(window_); }

void SdlContext::DrawableSize(int& width, int& height) const { SDL_GL_GetDrawableSize(window_, &width, &height); }

}  // namespace engine::gl

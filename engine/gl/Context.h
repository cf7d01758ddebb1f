#pragma once
// GL contexts the renderer draws with. All of them are OpenGL 3.3 core or later.
//
// An SDL window's context (SdlContext), and an offscreen one for headless screenshots and tests:
// CreateOffscreenContext tries EGL on Mesa's surfaceless platform first (needs no display server),
// then a pbuffer on EGL's default display, then a hidden SDL window.
#include <memory>
#include <string>

struct SDL_Window;

namespace engine::gl {

class Context {
 public:
  virtual ~Context() = default;
  virtual void MakeCurrent() = 0;
  // How the context was made, for logs and test output ("EGL surfaceless", "SDL window").
  virtual std::string description() const = 0;
};

// Makes an offscreen context current; nullptr with `why` (every attempt's reason) when none works.
std::unique_ptr<Context> CreateOffscreenContext(std::string& why);

// A window with a GL context, created current. SDL's video subsystem stays initialized after it
// closes (see the destructor).
class SdlContext final : public Context {
 public:
  struct Options {
    std::string title;
    int width = 540, height = 960;
    bool resizable = true;
    bool hidden = false;
    // Refuse SDL's display-less video drivers ("offscreen", "dummy") unless SDL_VIDEODRIVER asks
    // for one: a game window nobody can see is no window.
    bool requireDisplay = true;
  };
  // nullptr with `why` when SDL has no video device or no GL 3.3 core context can be made.
  static std::unique_ptr<SdlContext> Create(const Options& options, std::string& why);
  ~SdlContext() override;
  SdlContext(const SdlContext&) = delete;
  SdlContext& operator=(const SdlContext&) = delete;

  void MakeCurrent() override;
  std::string description() const override { return "SDL window"; }

  SDL_Window* window() const { return window_; }
  void Swap();
  // Size of the window's framebuffer in pixels (larger than the window on high-density screens).
  void DrawableSize(int& width, int& height) const;
  // Whether a swap interval of 1 was accepted.
  bool swapIntervalSet() const { return swapIntervalSet_; }

 private:
  SdlContext() = default;
  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;  // SDL_GLContext
  bool swapIntervalSet_ = false;
};

// True when the current context is at least OpenGL 3.3; otherwise `why` says what it is.
bool CheckVersion(std::string& why);
// "OpenGL 4.5 (Core Profile) Mesa 22.3.6, llvmpipe (…)" of the current context.
std::string VersionString();

}  // namespace engine::gl

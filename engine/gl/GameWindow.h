#pragma once
// The game's window: SDL2 with an OpenGL 3.3 core context, vsync where the display offers it.
//
// Input: mouse button 0 drives the primary pointer, SDL's finger events are touches, keys map to
// KeyCode (Android's back key is Escape). A contact is fed once: SDL is told not to make mouse
// events from touches nor touches from the mouse, and any such synthesized event is dropped.
// Positions are in the game screen's pixels with (0, 0) at the bottom-left: when the screen is a
// column inside a wider window (Screen), a press beside it does nothing and a drag that leaves it
// stays at its edge.
//
// The window is paused (AppWindow::paused, the game's clock stopped) while it is minimised, hidden,
// without input focus or, on a phone, in the background; the App releases what is held when that
// begins. It counts as focused until SDL first says otherwise, so a window that is never told
// (a display without a window manager) plays.
//
// While open it also installs SDL's URL opener, the first haptic device that can rumble, and —
// when --data-dir was not given and SDL's per-user path differs from the engine's default — the
// data directory.
#include "engine/app/Window.h"
#include "engine/core/Application.h"
#include "engine/gl/Context.h"
#include "engine/gl/Renderer.h"

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>

union SDL_Event;
struct _SDL_Haptic;

namespace engine::gl {

struct WindowSize {
  int width = 0, height = 0;
};
// The largest window of aspectWidth:aspectHeight whose frame (its decorations `borders` around it)
// fits a display's usable area; the aspect's own numbers when nothing fits.
WindowSize FitWindow(int usableWidth, int usableHeight, const ScreenInsets& borders, int aspectWidth, int aspectHeight);

// The KeyCode of an SDL key (an SDL_Keycode); KeyCode::None for keys the engine does not name.
KeyCode KeyFromSdl(std::int32_t sdlKey);

// Whether the game's window is in front of the player, from SDL's window and application events.
class WindowActivity {
 public:
  // Takes one event; true when it was a window or application event that changed paused().
  bool Take(const SDL_Event& e);
  bool paused() const { return !focused_ || minimized_ || hidden_ || background_; }

 private:
  bool focused_ = true;
  bool minimized_ = false;
  bool hidden_ = false;
  bool background_ = false;
};

class GameWindow final : public AppWindow {
 public:
  // nullptr with `why` when there is no display or no GL 3.3 context.
  static std::unique_ptr<GameWindow> Open(const WindowRequest& request, std::string& why);
  ~GameWindow() override;

  void PumpEvents(InputFeed& feed) override;
  bool closeRequested() const override { return closeRequested_; }
  void Render(World& world) override;
  void Present() override;
  bool SaveScreenshot(const std::filesystem::path& file) override;
  bool vsync() const override;
  bool paused() const override { return activity_.paused(); }
  void WaitEvents(InputFeed& feed, double timeoutSeconds) override;
  // SDL's audio output (engine/gl/SdlAudio.h); nullptr, logged, where there is none.
  std::unique_ptr<audio::AudioSink> OpenAudioDevice() override;
  void SetRenderScale(std::optional<float> pinned) override;
  float renderScale() const override { return renderer_->stats().renderScale; }

  Renderer& renderer() { return *renderer_; }

 private:
  GameWindow() = default;
  void Handle(const SDL_Event& e, InputFeed& feed);
  // Window focus, minimise, hide and the application's background events.
  void HandleActivity(const SDL_Event& e);
  // Window coordinates (top-left origin, screen units) to the game screen's pixels (bottom-left
  // origin; the screen may be a column inside the drawable), and a point pinned onto the screen.
  glm::vec2 ToPixels(float x, float y) const;
  static glm::vec2 OntoScreen(glm::vec2 px);
  void UpdateScreenSize();
  int FingerId(std::int64_t touch, std::int64_t finger, bool allocate);
  void InstallPlatform(const WindowRequest& request);
  // Resizes and centres the window to FitWindow of its display's usable area and decorations.
  void FitToDisplay(int aspectWidth, int aspectHeight);

  std::unique_ptr<SdlContext> context_;
  std::unique_ptr<Renderer> renderer_;
  _SDL_Haptic* haptic_ = nullptr;
  bool hapticInit_ = false;
  bool closeRequested_ = false;
  WindowActivity activity_;
  bool mouseOnScreen_ = false;  // the mouse button went down on the game's screen and is held
  int width_ = 0, height_ = 0;  // drawable size of the last Render
  std::map<std::pair<std::int64_t, std::int64_t>, int> fingers_;
  // Whether swaps really wait: judged from the first presents' pace.
  int presents_ = 0;
  std::optional<std::chrono::steady_clock::time_point> firstPresent_;
  bool swapsWait_ = true;
  // What the render scale follows: the time from Render to the end of Present (without vsync), or
  // from one present to the next (with it: a frame that misses the refresh takes two).
  std::chrono::steady_clock::time_point renderStart_;
  std::optional<std::chrono::steady_clock::time_point> lastPresent_;
};

}  // namespace engine::gl

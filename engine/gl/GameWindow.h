#pragma once
// The game's window: SDL2 with an OpenGL 3.3 core context, vsync where the display offers it.
//
// Input: mouse button 0 drives the primary pointer, SDL's finger events are touches, keys map to
// KeyCode (Android's back key is Escape). A contact is fed once: SDL is told not to make mouse
// events from touches nor touches from the mouse, and any such synthesized event is dropped.
// Positions are in the drawable's pixels with (0, 0) at the bottom-left. Losing focus releases
// everything held.
//
// While open it also installs SDL's URL opener, the first haptic device that can rumble, and —
// when --data-dir was not given and SDL's per-user path differs from the engine's default — the
// data directory.
#include "engine/app/Window.h"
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

// The KeyCode of an SDL key (an SDL_Keycode); KeyCode::None for keys the engine does not name.
KeyCode KeyFromSdl(std::int32_t sdlKey);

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

  Renderer& renderer() { return *renderer_; }

 private:
  GameWindow() = default;
  void Handle(const SDL_Event& e, InputFeed& feed);
  // Window coordinates (top-left origin, screen units) to drawable pixels (bottom-left origin).
  glm::vec2 ToPixels(float x, float y) const;
  void UpdateScreenSize();
  int FingerId(std::int64_t touch, std::int64_t finger, bool allocate);
  void InstallPlatform(const WindowRequest& request);

  std::unique_ptr<SdlContext> context_;
  std::unique_ptr<Renderer> renderer_;
  _SDL_Haptic* haptic_ = nullptr;
  bool hapticInit_ = false;
  bool closeRequested_ = false;
  int width_ = 0, height_ = 0;  // drawable size of the last Render
  std::map<std::pair<std::int64_t, std::int64_t>, int> fingers_;
  // Whether swaps really wait: judged from the first presents' pace.
  int presents_ = 0;
  std::optional<std::chrono::steady_clock::time_point> firstPresent_;
  bool swapsWait_ = true;
};

}  // namespace engine::gl

#pragma once
// The game's window in a browser: the page's <canvas id="canvas"> with a WebGL 2 context, drawn by
// the same Renderer as the desktop window.
//
// The canvas's backing store is its CSS size × devicePixelRatio, so a phone's screen is drawn at
// its own pixels; Screen's size follows it. Input comes from the html5 event callbacks, which
// queue what the browser reports between frames; PumpEvents hands the queue to the frame:
// touches on the canvas are touches (finger ids the smallest free numbers from 0), mouse button 0
// is the primary pointer (pressed on the canvas, moved and released anywhere on the page), keys
// map from KeyboardEvent.code. Touch events are consumed (preventDefault), so the browser neither
// scrolls nor zooms nor makes mouse events from them: a contact is fed once. Positions are canvas
// pixels with (0, 0) at the bottom-left. Hiding the page or losing focus releases everything held.
//
// Escape is not mapped: in a page it belongs to the browser, and the App ends a windowed run on it.
// While open the window also installs the browser's URL opener (a new tab) and, where the device
// has one, the vibration motor as the haptics device.
//
// The browser may take the WebGL context away (memory pressure, a GPU reset, a tab in the
// background). The loss is accepted (its default prevented, so the context can come back) and
// frames go on undrawn meanwhile; when the context is restored the renderer is made again
// (gl::RecreateAfterContextLoss) and the next frame is drawn from the scene as it stands.
#include "engine/app/Window.h"
#include "engine/gl/Renderer.h"

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine::web {

class WebWindow final : public AppWindow {
 public:
  // nullptr with `why` when the browser gives no WebGL 2 context or the renderer cannot start.
  static std::unique_ptr<WebWindow> Open(const WindowRequest& request, std::string& why);
  ~WebWindow() override;
  WebWindow(const WebWindow&) = delete;
  WebWindow& operator=(const WebWindow&) = delete;

  void PumpEvents(InputFeed& feed) override;
  bool closeRequested() const override { return false; }
  void Render(World& world) override;
  void Present() override {}  // the browser shows the frame when the frame callback returns
  bool SaveScreenshot(const std::filesystem::path& file) override;
  bool vsync() const override { return true; }  // frames come from requestAnimationFrame
  bool pacedByHost() const override { return true; }  // the web main picks the frames that step
  // The scene's scale (engine/gl/RenderScale.h) of the canvas's device pixels: pinned, or chosen
  // from the measured frame time; the interface is always drawn at the device's pixels.
  void SetRenderScale(std::optional<float> pinned) override;
  float renderScale() const override { return renderer_ ? renderer_->stats().renderScale : 1.f; }
  // Web Audio (engine/web/WebAudio.h), started by the page's first touch.
  std::unique_ptr<audio::AudioSink> OpenAudioDevice() override;

  // What the browser reported, in arrival order (public for the C callbacks that queue it).
  struct Event {
    enum class Kind { TouchDown, TouchMove, TouchUp, TouchCancel, MouseDown, MouseMove, MouseUp, KeyDown, KeyUp, Release };
    Kind kind;
    long identifier = 0;     // a touch's browser identifier
    double clientX = 0, clientY = 0;  // CSS pixels in the viewport
    KeyCode key = KeyCode::None;
  };
  void Queue(const Event& e) { events_.push_back(e); }
  void Resized() { resized_ = true; }
  void ContextLost();
  void ContextRestored() { restored_ = true; }

 private:
  WebWindow() = default;
  // Sets the canvas's backing store to CSS size × devicePixelRatio and Screen's size to it.
  void UpdateSize();
  glm::vec2 ToPixels(double clientX, double clientY) const;
  int FingerId(long identifier, bool allocate);

  int context_ = 0;  // EMSCRIPTEN_WEBGL_CONTEXT_HANDLE
  std::unique_ptr<gl::Renderer> renderer_;
  std::vector<Event> events_;
  std::map<long, int> fingers_;
  bool resized_ = true;
  bool lost_ = false, restored_ = false;
  std::optional<std::chrono::steady_clock::time_point> lastDrawn_;  // the last frame drawn, for its cost
  int width_ = 0, height_ = 0;            // backing store in pixels
  double left_ = 0, top_ = 0;             // canvas rect in CSS pixels
  double cssWidth_ = 1, cssHeight_ = 1;
  double pixelRatio_ = 1;
};

// KeyboardEvent.code ("KeyW", "Digit1", "Space", "ArrowUp", …) to the engine's KeyCode; None for
// codes the engine does not name (and for Escape, see above).
KeyCode KeyFromCode(const char* code);

}  // namespace engine::web

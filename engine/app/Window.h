#pragma once
// What the App needs from a window (or an offscreen view), without naming a platform library: the
// window layer (engine/gl) implements AppWindow, and apps/ hands the App a factory for it
// (App::SetWindowFactory). Tests and headless runs without a screenshot need none.
//
// Per frame, in a window: the App calls PumpEvents in the frame's input step, Render in the render
// step, SaveScreenshot when the frame is the one --screenshot asked for, then Present. An offscreen
// view (a headless run with --screenshot) is only asked to Render the frame to capture.
//
// While the window says it is paused (hidden, minimised or without focus) the App runs no frames:
// it calls WaitEvents instead, renders nothing, and the game's clock stands still until the window
// is active again. The App itself releases what is held when the pause begins (InputFeed::
// ReleaseAll), so a window only reports the change; the game sees that release in the first frame
// after the pause.
#include "engine/audio/AudioSystem.h"
#include "engine/input/InputScript.h"
#include "engine/input/InputState.h"
#include "engine/input/KeyCode.h"

#include <glm/vec2.hpp>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace engine {

class World;

// Where the window layer delivers the platform's input: the frame's InputState and, when the run
// records, the recorder. The script format carries the primary pointer and keys only, so what is
// recorded is what each call did to them: a press, release or move of the primary pointer (whether
// the mouse or a touch drove it) and key edges. A recorded run therefore replays the same pointer
// and keys, frame for frame; individual touches are not replayed.
class InputFeed {
 public:
  InputFeed(InputState& state, InputRecorder* recorder, double now)
      : state_(state), recorder_(recorder), now_(now) {}

  // Mouse button 0 and the cursor, in pixels with (0, 0) at the bottom-left.
  void PointerDown(glm::vec2 px);
  void PointerMove(glm::vec2 px);
  void PointerUp(glm::vec2 px);
  // Fingers, ids unique while down.
  void TouchDown(int fingerId, glm::vec2 px);
  void TouchMove(int fingerId, glm::vec2 px);
  void TouchUp(int fingerId, glm::vec2 px);
  void TouchCancel(int fingerId);
  void KeyDown(KeyCode key);
  void KeyUp(KeyCode key);
  // Releases every key, the mouse button and cancels every touch (the game paused, so their
  // releases would never come).
  void ReleaseAll();

  const InputState& state() const { return state_; }

 private:
  // Runs one change of the state and records what it did to the primary pointer or the key.
  template <typename F>
  void Pointer(F&& change);
  void Key(KeyCode key, bool down);

  InputState& state_;
  InputRecorder* recorder_;
  double now_;
};

struct WindowRequest {
  enum class Kind {
    Window,     // a window on the screen, its size in screen units (the drawable may be larger)
    Offscreen,  // no window: renders into an image of width × height pixels
  };
  Kind kind = Kind::Window;
  int width = 540;
  int height = 960;
  bool resizable = true;
  // A window: opens at the largest size of width × height's aspect that fits the display's usable
  // area (its decorations included); false: at width × height.
  bool fitDisplay = true;
  std::string title = "Heli Rescue";
  // Whether --data-dir was given; without it a window may move the data directory to the
  // platform's per-user path when that differs from the engine's default.
  bool dataDirGiven = false;
};

class AppWindow {
 public:
  virtual ~AppWindow() = default;

  // Delivers the platform's events since the last call (a window also updates Screen's size when
  // it was resized).
  virtual void PumpEvents(InputFeed& feed) = 0;
  // The user asked to close the window.
  virtual bool closeRequested() const = 0;
  // Draws the world's loaded scenes through their cameras.
  virtual void Render(World& world) = 0;
  // Shows the frame just rendered (an offscreen view does nothing).
  virtual void Present() = 0;
  // Reads back the frame just rendered and writes it as a PNG; false, with the reason logged, when
  // it cannot.
  virtual bool SaveScreenshot(const std::filesystem::path& file) = 0;
  // Whether Present waits for the display's refresh, so that the App need not pace frames itself.
  virtual bool vsync() const = 0;
  // Whether the host decides when frames run (a browser page steps one on the animation frames it
  // chooses): the App then takes the wall time since the last frame and never waits.
  virtual bool pacedByHost() const { return false; }
  // The share of the screen's size, a side, the 3D scene is drawn at (0.5–1; the interface is
  // always drawn at full size): pinned at a value, or (nullopt) chosen from the measured frame
  // time. A window without a renderer ignores it.
  virtual void SetRenderScale(std::optional<float> pinned) { (void)pinned; }
  // The scale the last frame was drawn at.
  virtual float renderScale() const { return 1.f; }
  // Whether the window is hidden, minimised or has lost focus: the App stops the game's clock.
  virtual bool paused() const { return false; }
  // While paused: waits up to `timeoutSeconds` for the platform's events and delivers them as
  // PumpEvents does. A window that cannot wait (a browser page, paced by its animation frames)
  // just delivers what it has.
  virtual void WaitEvents(InputFeed& feed, double timeoutSeconds) {
    (void)timeoutSeconds;
    PumpEvents(feed);
  }
  // The platform's sound output for the mix (engine/audio), or nullptr where there is none: the
  // game then plays silent, its sources still advancing.
  virtual std::unique_ptr<audio::AudioSink> OpenAudioDevice() { return nullptr; }
};

// Opens what the request asks for; nullptr with `why` set when it cannot (no display, no GL).
using WindowFactory = std::function<std::unique_ptr<AppWindow>(const WindowRequest& request, std::string& why)>;

}  // namespace engine

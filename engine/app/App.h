#pragma once
// The frame loop around a World: command-line options, content, input (scripted or from a
// window), the data directory, the run's limits, and what is written at exit (--dump, --record).
#include "engine/app/Options.h"
#include "engine/audio/AudioSystem.h"
#include "engine/app/Window.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/input/InputScript.h"
#include "engine/input/InputState.h"
#include "engine/platform/DataDir.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

namespace engine {

class App;

// The data directory cannot be written or another game holds it (exit 2, before the first frame).
class DataDirError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// What a layer above plugs into a run (the game's autoplay bot, the outcome check of a replayed
// recording): asked once before every frame and once when the run ends. The engine knows nothing
// of what it does.
class AppDriver {
 public:
  virtual ~AppDriver() = default;
  // Before each frame (the first one included): read the world, App::Feed() this frame's events,
  // Application::Quit() to end the run. A content::ContentError thrown here ends the run with exit
  // code 2 and its message.
  virtual void BeforeFrame(App& app) = 0;
  // After the last frame, before --dump and --record are written (App::recorder() takes notes).
  virtual void AtEnd(App& app) { (void)app; }
  // Whether the run should end now (checked after every frame, like --frames).
  virtual bool Finished() const { return false; }
  // The exit code the run should end with when nothing else failed (0: no opinion).
  virtual int ExitCode() const { return 0; }
};

class App {
 public:
  explicit App(AppOptions options);
  ~App();
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  // Reads project.json and loads the first scene (--scene, --level, else build index 0).
  // Throws content::ContentError or InputScriptError on bad content or a bad input script.
  void Start();
  // One frame: of options().dt seconds headless, of the wall time since the last frame in a window
  // (paced to Application::targetFrameRate, or to 60 per second when the window has no vsync).
  // While paused() no frame runs: the call waits for the window's events (in a window, up to a
  // tenth of a second or until the script's next line is due; headless, the script clock goes to
  // its next line's time), plays the script's lines that fall due and returns false.
  bool Step();
  // Whether --frames / --seconds is reached, the game asked to quit, a driver is done, the window
  // was closed or, in a window, Escape was pressed.
  bool Finished() const;
  // Writes --dump and --record.
  void Finish();
  // The whole run; returns the process exit code: 0, 2 with one logged message on bad content, 1
  // when a file asked for (--dump, --record, --screenshot, --audio-out) could not be written.
  int Run();

  World& world() { return *world_; }
  InputState& input() { return input_; }
  const AppOptions& options() const { return options_; }
  // Events a bot or test feeds this frame, before the script's (they are recorded too). A Hide or
  // Show takes effect at once, as the script's lines do.
  void Feed(const InputEvent& e);

  // Whether the game's clock is stopped: the window hidden, minimised or unfocused, the host
  // hidden (SetHostPaused) or the input script between a hide and a show. A pause releases what is
  // held; that release reaches the game in the first frame after it, and that frame's time is a
  // frame's, not the paused span (see InputScript.h, "Hidden spans").
  bool paused() const { return paused_; }
  // The host's own visibility where the window cannot tell it (a browser page hidden or blurred).
  void SetHostPaused(bool paused) { hostPaused_ = paused; }
  // The clock input scripts and recordings are timed by: unscaled game time plus every paused span.
  double scriptTime() const;
  // How to open a window (or, headless with --screenshot, an offscreen view); call before Start.
  // Without one, a windowed run plays headless and --screenshot writes nothing.
  void SetWindowFactory(WindowFactory factory) { windowFactory_ = std::move(factory); }
  // The open window or offscreen view, if any.
  AppWindow* window() const { return window_.get(); }
  // Plugs a driver in (before Start); drivers run in the order they were added.
  void AddDriver(std::unique_ptr<AppDriver> driver) { drivers_.push_back(std::move(driver)); }
  // The --record recorder, when this run records.
  InputRecorder* recorder() { return recorder_ ? &*recorder_ : nullptr; }

 private:
  void FeedInput();
  void FeedScript(double now);
  // Starts or ends a pause when its causes changed.
  void UpdatePause();
  void BeginPause();
  void EndPause();
  void PausedTick();
  // Headless and hidden with no script line left that could show the game again.
  bool Stranded() const;
  void WarnIfStranded();
  void OpenWindow();
  void LockDataDir();
  double FrameTime();
  void RenderFrame();
  void DiscardAudioOut();

  AppOptions options_;
  std::unique_ptr<World> world_;
  InputState input_;
  std::optional<InputPlayer> player_;
  std::optional<InputRecorder> recorder_;
  std::vector<InputEvent> fed_;
  long long framesRun_ = 0;
  WindowFactory windowFactory_;
  std::unique_ptr<AppWindow> window_;
  bool screenshotDone_ = false;
  bool screenshotFailed_ = false;  // SaveScreenshot said no (it logged why)
  std::optional<std::chrono::steady_clock::time_point> lastFrame_;
  // Sound: the --audio-out file and the window's device, fed by the world's audio system.
  std::unique_ptr<audio::WavFileSink> audioOut_;
  platform::DataDirLock dataDirLock_;  // with AppOptions::lockDataDir
  std::unique_ptr<audio::AudioSink> audioDevice_;
  RandomGenerator frameTimes_;  // --dt-jitter's own draws: the game's generator stays untouched
  std::vector<std::unique_ptr<AppDriver>> drivers_;
  bool firstFramePresented_ = false;
  // Pauses: the causes, the state, and what they leave for the first frame back.
  bool paused_ = false;
  bool hostPaused_ = false;
  bool scriptHidden_ = false;
  bool carryInput_ = false;  // the next frame keeps the input state's edges (the pause's release)
  bool strandedWarned_ = false;
  double pausedSeconds_ = 0;  // the script clock's lead over unscaled game time
  std::chrono::steady_clock::time_point pauseTick_;
};

// Registers every engine component and asset type with the content registry (idempotent).
void RegisterEngineTypes();
// Installs the engine's world systems as a run has them (tweens, rendering's model side, physics,
// ropes, the UI event system, audio without an output, the scene builder), in frame order.
void InstallEngineSystems(World& world);

}  // namespace engine

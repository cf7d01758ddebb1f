#include "engine/app/App.h"

#include "engine/app/ProcessStart.h"

#include "engine/content/Content.h"
#include "engine/content/ContentError.h"
#include "engine/content/Dump.h"
#include "engine/content/Loader.h"
#include "engine/content/Registry.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/WriteFile.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics.h"
#include "engine/platform/DataDir.h"
#include "engine/platform/PlayerPrefs.h"
#include "engine/render/Render.h"
#include "engine/rope/RopeSystem.h"
#include "engine/tween/TweenSystem.h"
#include "engine/ui/Ui.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <thread>

namespace engine {

void RegisterEngineTypes() {
  content::RegisterContentTypes();
  render::RegisterRenderTypes();
  physics::RegisterPhysicsTypes();
  rope::RegisterRopeTypes();
  ui::RegisterUiTypes();
  audio::RegisterAudioTypes();
}

void InstallEngineSystems(World& world) {
  tween::Install(world);  // before the animators: step 5 advances tweens first
  render::Install(world);
  physics::Install(world);
  rope::Install(world);
  ui::Install(world);  // the UI event system: step 4, before Update
  audio::Install(world);
  content::InstallSceneBuilder(world);
}

App::App(AppOptions options) : options_(std::move(options)) {
  log::Level level = log::Level::Info;
  log::parseLevel(options_.logLevel, level);
  log::setLevel(level);
  RegisterEngineTypes();
}

App::~App() {
  if (world_)
    if (auto* a = world_->GetSubsystem<audio::AudioSystem>()) {
      a->RemoveSink(audioOut_.get());
      a->RemoveSink(audioDevice_.get());
    }
  audioDevice_.reset();
  window_.reset();
  Input::SetCurrent(nullptr);
  world_.reset();
}

// A file the run is asked to write is looked at before the run: one that could never be written
// (not a regular file, its folder missing) ends it now instead of after it was played.
static void CheckWriteTarget(const char* option, const std::string& target) {
  if (target.empty()) return;
  if (std::string refused = RefusedWriteTarget(target); !refused.empty())
    throw std::runtime_error(std::string(option) + ": " + target + ": " + refused);
}

void App::Start() {
  if (!options_.dataDir.empty()) platform::SetDataDir(options_.dataDir);
  if (options_.lockDataDir) LockDataDir();
  CheckWriteTarget("--dump", options_.dump);
  CheckWriteTarget("--record", options_.record);
  CheckWriteTarget("--screenshot", options_.screenshot);
  Screen::SetSize(options_.screenWidth, options_.screenHeight);
  Screen::SetSafeAreaInsets({options_.safeAreaTop, options_.safeAreaRight, options_.safeAreaBottom, options_.safeAreaLeft});
  Random::InitState(options_.seed);
  frameTimes_.Seed(options_.seed ^ 0x9e3779b97f4a7c15ULL);
  OpenWindow();

  if (!options_.input.empty()) {
    player_.emplace(InputScript::Load(options_.input));
    // "@/Path" targets resolve against the running scene when they are played.
    player_->SetTargetResolver(
        [this](std::string_view path, std::string& why) { return ui::ScreenPointOfTarget(*world_, path, why); },
        options_.input);
  }
  if (!options_.record.empty()) recorder_.emplace();
  if (!options_.audioOut.empty()) {
    audioOut_ = std::make_unique<audio::WavFileSink>();
    std::string why;
    if (!audioOut_->Open(options_.audioOut, why)) throw std::runtime_error("--audio-out: " + why);
  }

  world_ = std::make_unique<World>(content::LoadProjectSettings());
  world_->SetFramesDrawn(window_ != nullptr);  // headless without a screenshot draws nothing
  Screen::SetMaxAspect(world_->settings().screenMaxAspect);
  if (window_) window_->SetRenderScale(options_.renderScaleGiven ? options_.renderScale : world_->settings().renderScale);
  InstallEngineSystems(*world_);
  if (auto* a = world_->GetSubsystem<audio::AudioSystem>()) {
    if (audioOut_) a->AddSink(audioOut_.get());
    if (window_ && !options_.headless) audioDevice_ = window_->OpenAudioDevice();
    if (audioDevice_) a->AddSink(audioDevice_.get());
  }
  Input::SetCurrent(&input_);

  if (!options_.scene.empty()) {
    world_->LoadSceneFileNow(options_.scene);
  } else {
    int index = options_.level.value_or(0);
    if (index >= world_->sceneCount())
      throw content::ContentError("--level " + std::to_string(index) + " is outside the build list of " +
                                  std::to_string(world_->sceneCount()) + " scenes in content/project.json");
    world_->LoadSceneNow(index);
  }
}

// Before the first frame: a data directory that cannot be written or that another game holds
// ends the run (exit 2), since the run would lose its progress or the other game's.
void App::LockDataDir() {
  std::string why;
  // The path itself, not platform::DataDir(), which would log its own failure to make it.
  std::error_code ec;
  const std::filesystem::path dir =
      options_.dataDir.empty() ? platform::DataDir() : std::filesystem::absolute(options_.dataDir, ec).lexically_normal();
  switch (dataDirLock_.Acquire(dir, why)) {
    case platform::DataDirLock::Result::Locked:
      return;
    case platform::DataDirLock::Result::Unsupported:
      log::warning("data dir: {}: nothing stops a second game from using it", why);
      return;
    case platform::DataDirLock::Result::Busy:
    case platform::DataDirLock::Result::Unwritable:
      throw DataDirError("--data-dir: " + why);
  }
}

void App::OpenWindow() {
  std::string why = "this build has no window layer";
  if (!options_.headless) {
    WindowRequest request;  // portrait, as large as fits the display, resizable; or --screen's size
    request.dataDirGiven = !options_.dataDir.empty();
    if (options_.screenGiven) {
      request.width = options_.screenWidth;
      request.height = options_.screenHeight;
      request.fitDisplay = false;
    }
    if (windowFactory_) window_ = windowFactory_(request, why);
    if (!window_) {
      log::warning("no window ({}): running the game headless", why);
      options_.headless = true;
      if (!options_.frames && !options_.seconds) options_.seconds = 10.0;
    }
  }
  if (options_.headless && !options_.screenshot.empty()) {
    WindowRequest request;
    request.kind = WindowRequest::Kind::Offscreen;
    request.width = options_.screenWidth;
    request.height = options_.screenHeight;
    request.dataDirGiven = true;
    if (windowFactory_) window_ = windowFactory_(request, why);
    if (!window_) log::error("--screenshot: cannot render offscreen ({}): no PNG is written", why);
  }
}

// Headless: the fixed --dt (spread by --dt-jitter). In a window: the wall time since the last
// frame, after waiting out the rest of the frame interval when frames come faster than the target
// rate.
double App::FrameTime() {
  if (options_.headless) {
    if (!(options_.dtJitter > 0.0)) return options_.dt;
    const bool hitch = frameTimes_.NextU32() % 16 == 0;
    return options_.dt + options_.dtJitter * (hitch ? 2.0 : static_cast<double>(frameTimes_.Value()));
  }
  using Clock = std::chrono::steady_clock;
  const int fps = Application::targetFrameRate();
  const double interval = fps > 0 ? 1.0 / fps : (window_->vsync() ? 0.0 : 1.0 / 60.0);
  auto now = Clock::now();
  if (!lastFrame_) {
    lastFrame_ = now;
    return interval > 0 ? interval : 1.0 / 60.0;
  }
  const auto due = *lastFrame_ + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(interval));
  if (now < due && !window_->pacedByHost()) {
    std::this_thread::sleep_until(due);
    now = Clock::now();
  }
  const double dt = std::chrono::duration<double>(now - *lastFrame_).count();
  lastFrame_ = now;
  return dt;
}

// Step 6 of the frame. Offscreen, only the frame --screenshot asks for is drawn.
void App::RenderFrame() {
  const bool shotDue = !options_.screenshot.empty() && !screenshotDone_ &&
                       world_->time().time + 1e-7 >= options_.screenshotAt;
  if (options_.headless && !shotDue) return;
  window_->Render(*world_);
  if (shotDue) {
    screenshotDone_ = true;
    if (window_->SaveScreenshot(options_.screenshot))
      log::info("screenshot of game time {:.3f} s written to {}", world_->time().time, options_.screenshot);
    else
      screenshotFailed_ = true;
  }
  if (!options_.headless) {
    window_->Present();
    if (!firstFramePresented_) {
      firstFramePresented_ = true;
      const double ms =
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - ProcessStartTime()).count();
      log::info("cold start: first frame on screen {:.0f} ms after the process started", ms);
    }
  }
}

void App::Feed(const InputEvent& e) {
  if (IsVisibilityEvent(e.kind)) {
    scriptHidden_ = e.kind == InputEvent::Hide;
    return;
  }
  fed_.push_back(e);
}

double App::scriptTime() const { return world_->time().unscaledTime + pausedSeconds_; }

void App::FeedScript(double now) {
  if (!player_) return;
  const bool wasHidden = player_->hidden();
  player_->Feed(input_, now, recorder_ ? &*recorder_ : nullptr);
  if (player_->hidden() != wasHidden) scriptHidden_ = player_->hidden();
}

void App::FeedInput() {
  // After a pause the input state still holds what came while paused (the release above all):
  // this frame is the one that sees it.
  if (!carryInput_) input_.BeginFrame();
  carryInput_ = false;
  const double now = scriptTime();
  if (window_) {
    InputFeed feed(input_, recorder_ ? &*recorder_ : nullptr, now);
    window_->PumpEvents(feed);
  }
  for (InputEvent e : fed_) {
    e.time = now;
    Apply(input_, e);
    if (recorder_) recorder_->Record(e);
  }
  fed_.clear();
  FeedScript(now);
}

void App::UpdatePause() {
  const bool want = hostPaused_ || scriptHidden_ || (window_ && window_->paused());
  if (want && !paused_)
    BeginPause();
  else if (!want && paused_)
    EndPause();
}

// Between frames: the last frame has seen its input, so its edges go now, and the release of what
// is held waits in the state for the first frame after the pause. The release is not recorded: a
// replay's hide line makes it again.
void App::BeginPause() {
  paused_ = true;
  const double now = scriptTime();
  if (recorder_) recorder_->Record({.time = now, .kind = InputEvent::Hide});
  if (!carryInput_) input_.BeginFrame();
  carryInput_ = true;
  InputFeed(input_, nullptr, now).ReleaseAll();
  pauseTick_ = std::chrono::steady_clock::now();
  log::info("paused at game time {:.3f} s: the clock stops until the game is shown again", world_->time().time);
}

void App::EndPause() {
  paused_ = false;
  if (recorder_) recorder_->Record({.time = scriptTime(), .kind = InputEvent::Show});
  // The first frame back is one frame interval, as the very first frame is, not the wall time
  // since the last frame before the pause.
  lastFrame_.reset();
  log::info("resumed at game time {:.3f} s", world_->time().time);
}

// One wait while paused: the window's events (they reach the game in the first frame back), the
// script clock moved on, and the script's lines that fell due.
void App::PausedTick() {
  const double before = scriptTime();
  const std::optional<double> next = player_ ? player_->nextTime() : std::nullopt;
  if (!options_.headless && window_) {
    constexpr double kLongestWait = 0.1;  // Finished() and the host's state are looked at this often
    const double timeout = next ? std::clamp(*next - before, 0.0, kLongestWait) : kLongestWait;
    InputFeed feed(input_, recorder_ ? &*recorder_ : nullptr, before);
    window_->WaitEvents(feed, timeout);
    const auto now = std::chrono::steady_clock::now();
    pausedSeconds_ += std::chrono::duration<double>(now - pauseTick_).count();
    pauseTick_ = now;
  } else if (next) {
    pausedSeconds_ += std::max(0.0, *next - before);
  }
  FeedScript(scriptTime());
}

// Headless, drivers do not run while paused: a hidden span ends only by a show line still to come.
bool App::Stranded() const {
  return paused_ && options_.headless && !hostPaused_ && scriptHidden_ && (!player_ || player_->finished());
}

void App::WarnIfStranded() {
  if (!Stranded() || strandedWarned_) return;
  strandedWarned_ = true;
  log::warning("the game is hidden and nothing left in the input script can show it again: the run ends here");
}

bool App::Step() {
  UpdatePause();
  if (paused_) {
    PausedTick();
    UpdatePause();
    WarnIfStranded();
    return false;
  }
  for (auto& driver : drivers_) driver->BeforeFrame(*this);
  World::FrameHooks hooks;
  hooks.input = [this] { FeedInput(); };
  if (window_) hooks.render = [this] { RenderFrame(); };
  world_->RunFrame(static_cast<float>(FrameTime()), hooks);
  ++framesRun_;
  UpdatePause();
  WarnIfStranded();
  return true;
}

bool App::Finished() const {
  if (Application::quitRequested()) return true;
  if (Stranded()) return true;
  for (const auto& driver : drivers_)
    if (driver->Finished()) return true;
  if (window_ && window_->closeRequested()) return true;
  // Escape (a phone's back key) leaves a windowed run, as a desktop player expects.
  if (window_ && !options_.headless && input_.keyDown(KeyCode::Escape)) return true;
  if (options_.frames && framesRun_ >= *options_.frames) return true;
  if (options_.seconds && world_->time().time + 1e-9 >= *options_.seconds) return true;
  return false;
}

void App::Finish() {
  if (!options_.screenshot.empty() && !screenshotDone_) {
    if (window_)
      log::error("--screenshot: the run ended at game time {:.3f} s, before --at {}: no PNG is written",
                 world_->time().time, options_.screenshotAt);
    screenshotFailed_ = true;  // without a window OpenWindow has said why
  }
  for (auto& driver : drivers_) driver->AtEnd(*this);
  if (recorder_) recorder_->Save(options_.record);
  if (audioOut_) {
    std::string why;
    if (!audioOut_->Close(why)) throw std::runtime_error("--audio-out: " + why);
  }
  if (!options_.dump.empty()) {
    nlohmann::json dump = content::DumpScene(*world_);
    dump["prefs"] = PlayerPrefs::ToJson();
    std::string why;
    if (!WriteFileAtomically(options_.dump, dump.dump(2) + '\n', why))
      throw std::runtime_error("cannot write the dump to " + options_.dump + " (" + why + ")");
  }
}

int App::Run() {
  try {
    Start();
    while (!Finished()) Step();
    Finish();
    if (screenshotFailed_) return 1;
    for (const auto& driver : drivers_)
      if (int code = driver->ExitCode()) return code;
    return 0;
  } catch (const content::ContentError& e) {
    log::error("{}", e.what());
  } catch (const InputScriptError& e) {
    log::error("{}", e.what());
  } catch (const DataDirError& e) {
    log::error("{}", e.what());
  } catch (const std::exception& e) {
    log::error("{}", e.what());
    DiscardAudioOut();
    return 1;
  }
  DiscardAudioOut();
  return 2;
}

// A run that failed leaves no --audio-out file: the temporary one goes, the target stays as it was.
void App::DiscardAudioOut() {
  if (!audioOut_) return;
  if (world_)
    if (auto* a = world_->GetSubsystem<audio::AudioSystem>()) a->RemoveSink(audioOut_.get());
  audioOut_.reset();
}

}  // namespace engine

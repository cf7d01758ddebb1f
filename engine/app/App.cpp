#include "engine/app/App.h"

#include "engine/content/Content.h"
#include "engine/content/ContentError.h"
#include "engine/content/Dump.h"
#include "engine/content/Loader.h"
#include "engine/content/Registry.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/input/Input.h"
#include "engine/platform/DataDir.h"
#include "engine/platform/PlayerPrefs.h"
#include "engine/render/Render.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <fstream>

namespace engine {

void RegisterEngineTypes() {
  content::RegisterContentTypes();
  render::RegisterRenderTypes();
}

App::App(AppOptions options) : options_(std::move(options)) {
  log::Level level = log::Level::Info;
  log::parseLevel(options_.logLevel, level);
  log::setLevel(level);
  RegisterEngineTypes();
}

App::~App() {
  Input::SetCurrent(nullptr);
  world_.reset();
}

void App::Start() {
  if (!options_.headless) {
    // The window layer comes with the renderer; until then a windowed run plays headless.
    log::warning("this build has no window yet: running the game headless");
    options_.headless = true;
    if (!options_.frames && !options_.seconds) options_.seconds = 10.0;
  }
  if (!options_.screenshot.empty())
    log::warning("--screenshot needs the window renderer, which this build does not have yet: no PNG is written");
  if (!options_.dataDir.empty()) platform::SetDataDir(options_.dataDir);
  Screen::SetSize(options_.screenWidth, options_.screenHeight);
  Random::InitState(options_.seed);

  if (!options_.input.empty()) player_.emplace(InputScript::Load(options_.input));
  if (!options_.record.empty()) recorder_.emplace();

  world_ = std::make_unique<World>(content::LoadProjectSettings());
  render::Install(*world_);
  content::InstallSceneBuilder(*world_);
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

void App::Feed(const InputEvent& e) { fed_.push_back(e); }

void App::FeedInput() {
  input_.BeginFrame();
  double now = world_->time().unscaledTime;
  for (InputEvent e : fed_) {
    e.time = now;
    Apply(input_, e);
    if (recorder_) recorder_->Record(e);
  }
  fed_.clear();
  if (player_) player_->Feed(input_, now, recorder_ ? &*recorder_ : nullptr);
}

void App::Step() {
  World::FrameHooks hooks;
  hooks.input = [this] { FeedInput(); };
  world_->RunFrame(static_cast<float>(options_.dt), hooks);
  ++framesRun_;
}

bool App::Finished() const {
  if (Application::quitRequested()) return true;
  if (options_.frames && framesRun_ >= *options_.frames) return true;
  if (options_.seconds && world_->time().time + 1e-9 >= *options_.seconds) return true;
  return false;
}

void App::Finish() {
  if (recorder_) recorder_->Save(options_.record);
  if (!options_.dump.empty()) {
    nlohmann::json dump = content::DumpScene(*world_);
    dump["prefs"] = PlayerPrefs::ToJson();
    std::ofstream out(options_.dump, std::ios::binary | std::ios::trunc);
    out << dump.dump(2) << '\n';
    if (!out) throw std::runtime_error("cannot write the dump to " + options_.dump);
  }
}

int App::Run() {
  try {
    Start();
    while (!Finished()) Step();
    Finish();
    return 0;
  } catch (const content::ContentError& e) {
    log::error("{}", e.what());
  } catch (const InputScriptError& e) {
    log::error("{}", e.what());
  } catch (const std::exception& e) {
    log::error("{}", e.what());
    return 1;
  }
  return 2;
}

}  // namespace engine

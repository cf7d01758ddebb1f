// libFuzzer target over the input player: any bytes as an input script (pointer, key, hide and
// show lines, "@" targets resolved against the running scene), played into the interface sample
// for a second of headless frames while the recorder writes what reached the game. The run must
// end cleanly or with one script error (exit code 0 or 2) -- never another exception, a crash or
// a sanitizer report -- and what the recorder wrote must read back as a script.
//
// Built in a HELI_FUZZ build (README, "Fuzzing"); ctest runs a short pass (input_player_fuzz)
// seeded with the project's input scripts.
#include "engine/app/App.h"
#include "engine/content/Content.h"
#include "engine/core/Log.h"
#include "engine/input/InputScript.h"
#include "engine/platform/PlayerPrefs.h"
#include "framework/Registration.h"
#include "game/Registration.h"
#include "utils/Registration.h"

#include <cstdint>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

fs::path g_dir;

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  g_dir = fs::temp_directory_path() / ("heli-input-fuzz-" + std::to_string(::getpid()));
  fs::remove_all(g_dir);
  fs::create_directories(g_dir);
  engine::content::SetContentRoot(fs::path(HELI_SOURCE_DIR) / "content");
  engine::log::setLevel(engine::log::Level::Off);
  engine::RegisterEngineTypes();
  PellarUtils::RegisterUtilsTypes();
  Template::RegisterFrameworkTypes();
  Project::RegisterGameTypes();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fs::path script = g_dir / "run.input";
  const fs::path recording = g_dir / "again.input";
  {
    std::ofstream out(script, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  fs::remove(recording);
  engine::PlayerPrefs::Close();
  engine::AppOptions o;
  o.headless = true;
  o.frames = 60;
  o.scene = "scenes/samples/ui.json";
  o.input = script.string();
  o.record = recording.string();
  o.dataDir = (g_dir / "data").string();
  o.logLevel = "off";
  const int code = engine::App(o).Run();
  Check(code == 0 || code == 2);
  if (code == 0) {
    try {
      engine::InputScript::Load(recording);
    } catch (const std::exception&) {
      Check(false);  // the recorder wrote what the player cannot read
    }
  }
  return 0;
}

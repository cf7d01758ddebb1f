// libFuzzer target over a whole scene: any bytes as a scene file, read beside the project's own
// templates, configurations and assets, built by the scene loader (templates instantiated, their
// overrides applied, references resolved) and run for three headless frames with every engine,
// framework and game type registered. The run must end cleanly or with one content error (exit
// code 0 or 2) -- never another exception (exit code 1), a crash or a sanitizer report.
//
// Built in a HELI_FUZZ build (README, "Fuzzing"); ctest runs a short pass (scene_fuzz) seeded with
// the project's scenes.
#include "engine/app/App.h"
#include "engine/content/Content.h"
#include "engine/core/Log.h"
#include "engine/platform/PlayerPrefs.h"
#include "framework/Registration.h"
#include "game/Registration.h"
#include "utils/Registration.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

fs::path g_root;  // a content folder: the project's own entries linked in, scenes/ of its own

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  g_root = fs::temp_directory_path() / ("heli-scene-fuzz-" + std::to_string(::getpid()));
  fs::remove_all(g_root);
  fs::create_directories(g_root / "content" / "scenes");
  const fs::path project = fs::path(HELI_SOURCE_DIR) / "content";
  for (const auto& entry : fs::directory_iterator(project))
    if (entry.path().filename() != "scenes") fs::create_directory_symlink(entry.path(), g_root / "content" / entry.path().filename());
  fs::remove(g_root / "content" / "project.json");
  fs::create_symlink(project / "project.json", g_root / "content" / "project.json");
  for (const auto& entry : fs::directory_iterator(project / "scenes"))
    if (entry.is_directory()) fs::create_directory_symlink(entry.path(), g_root / "content" / "scenes" / entry.path().filename());
  engine::content::SetContentRoot(g_root / "content");
  engine::log::setLevel(engine::log::Level::Off);
  engine::RegisterEngineTypes();
  PellarUtils::RegisterUtilsTypes();
  Template::RegisterFrameworkTypes();
  Project::RegisterGameTypes();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  {
    std::ofstream out(g_root / "content" / "scenes" / "fuzz.json", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  engine::content::ResetContentCaches();
  engine::PlayerPrefs::Close();
  engine::AppOptions o;
  o.headless = true;
  o.frames = 3;
  o.scene = "scenes/fuzz.json";
  o.dataDir = (g_root / "data").string();
  o.logLevel = "off";
  const int code = engine::App(o).Run();
  Check(code == 0 || code == 2);
  return 0;
}

#pragma once
// Shared pieces of the level-flow tests: a data directory of the test's own (preferences and
// analytics.jsonl), the SDK lines recorded there, and the process-wide SDK state reset so that each
// test starts as a fresh launch.
#include "engine/platform/DataDir.h"
#include "engine/platform/PlayerPrefs.h"
#include "engine/platform/SdkLog.h"
#include "engine/platform/Sdks.h"
#include "framework/ads/AdsSystem.h"
#include "framework/analytics/ProgressionAnalyticsProvider.h"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace flowtest {

namespace fs = std::filesystem;

class DataDirFixture : public ::testing::Test {
 protected:
  fs::path dataDir;

  void SetUp() override {
    static std::atomic<int> counter{0};
    dataDir = fs::temp_directory_path() /
              ("heli-flow-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dataDir);
    fs::create_directories(dataDir);
    engine::PlayerPrefs::Close();
    engine::platform::SetDataDir(dataDir);
    engine::platform::ResetSdksForTests();
    Template::Scripts::Analytics::ProgressionAnalyticsProvider::ResetForTests();
    Template::Scripts::Ads::AdsSystem::ResetForTests();
  }
  void TearDown() override {
    engine::PlayerPrefs::Close();
    engine::platform::SetDataDir({});
    std::error_code ec;
    fs::remove_all(dataDir, ec);
  }

  // Every line of analytics.jsonl, parsed.
  std::vector<nlohmann::json> SdkLines() const {
    std::vector<nlohmann::json> out;
    std::ifstream in(dataDir / "analytics.jsonl");
    for (std::string line; std::getline(in, line);)
      if (!line.empty()) out.push_back(nlohmann::json::parse(line));
    return out;
  }
  // The progression events as "Status:level" ("Start:0001").
  std::vector<std::string> ProgressionEvents() const {
    std::vector<std::string> out;
    for (const auto& l : SdkLines())
      if (l["sdk"] == "progression" && l["call"] == "progressionEvent")
        out.push_back(l["status"].get<std::string>() + ":" + l["progression"].get<std::string>());
    return out;
  }
  int CountCalls(const std::string& sdk, const std::string& call) const {
    int n = 0;
    for (const auto& l : SdkLines()) n += l["sdk"] == sdk && l["call"] == call;
    return n;
  }
  void WritePrefs(const std::string& text) const { std::ofstream(dataDir / "prefs.json") << text; }
};

}  // namespace flowtest

#include "engine/content/Content.h"
#include "engine/input/InputScript.h"

namespace flowtest {

// A copy of the project's content whose build is the first scene and `levels` copies of the
// stand-in level, each with the test aid FinishSignalKeys (W wins, L loses) added, and optional
// overrides on the level canvas. The copy is the content root while it lives.
class FlowContent {
 public:
  explicit FlowContent(int levels, const nlohmann::json& canvasOverrides = nlohmann::json::array()) {
    static std::atomic<int> counter{0};
    root_ = fs::temp_directory_path() / ("heli-flow-content-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    fs::remove_all(root_);
    fs::copy(fs::path(HELI_SOURCE_DIR) / "content", root_, fs::copy_options::recursive);
    std::ifstream stubIn(root_ / "scenes/levels/level-stub.json");
    nlohmann::json stub = nlohmann::json::parse(stubIn, nullptr, true, /*ignore_comments=*/true);
    stub["objects"].push_back({{"name", "FinishKeys"},
                               {"components", {{{"type", "Template::Scripts::UI::WinLose::FinishSignalKeys"}}}}});
    for (auto& o : stub["objects"])
      if (o.value("name", "") == "LevelCanvas" && !canvasOverrides.empty()) o["overrides"] = canvasOverrides;
    nlohmann::json scenes = {"scenes/first.json"};
    for (int i = 1; i <= levels; ++i) {
      const std::string path = "scenes/levels/flow-" + std::to_string(i) + ".json";
      std::ofstream(root_ / path) << stub.dump(2);
      scenes.push_back(path);
    }
    std::ifstream projIn(root_ / "project.json");
    nlohmann::json project = nlohmann::json::parse(projIn, nullptr, true, true);
    project["scenes"] = scenes;
    std::ofstream(root_ / "project.json") << project.dump(2);
    previous_ = engine::content::ContentRoot();
    engine::content::SetContentRoot(root_);
    engine::content::ResetContentCaches();
  }
  ~FlowContent() {
    engine::content::SetContentRoot(previous_);
    engine::content::ResetContentCaches();
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  FlowContent(const FlowContent&) = delete;
  FlowContent& operator=(const FlowContent&) = delete;
  const fs::path& root() const { return root_; }

 private:
  fs::path root_, previous_;
};

// Input script lines: a tap (down and up 50 ms apart) on a named object or a pixel, a key press.
inline std::string TapAt(double t, const std::string& target) {
  return fmt::format("{:.3f} down {}\n{:.3f} up {}\n", t, target, t + 0.05, target);
}
inline std::string KeyAt(double t, const char* key) {
  return fmt::format("{:.3f} keydown {}\n{:.3f} keyup {}\n", t, key, t + 0.05, key);
}

}  // namespace flowtest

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

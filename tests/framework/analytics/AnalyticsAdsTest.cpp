// Level reports through the analytics handler and its providers, as the SDK stand-ins record them
// in analytics.jsonl; the ad service over the framework's provider; the attribution token's mask.
#include "../levels/FlowTestSupport.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "framework/ads/AdsSystem.h"
#include "framework/analytics/AnalyticsHandler.h"
#include "framework/analytics/NorvelStudioProviderV2.h"
#include "framework/analytics/ProgressionAnalyticsProvider.h"

namespace {

using namespace Template::Scripts;
using Analytics::AnalyticsHandler;
using Analytics::ProgressionAnalyticsProvider;

struct AnalyticsAdsTest : flowtest::DataDirFixture {
  engine::World world;
};

TEST_F(AnalyticsAdsTest, LevelStringsArePaddedToFourDigits) {
  const std::pair<int, const char*> cases[] = {{0, "0000"}, {7, "0007"}, {123, "0123"}, {10000, "10000"}, {12345, "12345"}};
  for (auto [level, text] : cases) EXPECT_EQ(ProgressionAnalyticsProvider::LevelString(level), text) << level;
}

TEST_F(AnalyticsAdsTest, AFailIsSentOnceUntilAStartFinishOrRestartAndCustomEventsAreDropped) {
  auto& handler = world.CreateGameObject("A").AddComponent<AnalyticsHandler>();
  handler.LevelFail(3);
  handler.LevelFail(3);
  handler.Restart(1);
  handler.LevelFail(3);
  handler.CustomEvent("ignored");
  handler.LevelStart(2);
  handler.LevelFinish(2);
  EXPECT_EQ(ProgressionEvents(),
            (std::vector<std::string>{"Fail:0003", "Undefined:0001", "Fail:0003", "Start:0002", "Complete:0002"}));
  EXPECT_EQ(CountCalls("progression", "designEvent"), 0);

  // A second handler (the next scene) does not initialise the SDK again.
  world.CreateGameObject("B").AddComponent<AnalyticsHandler>();
  EXPECT_EQ(CountCalls("progression", "init"), 1);
}

TEST_F(AnalyticsAdsTest, TheSocialProviderLogsTwoAppEventsPerLevelReport) {
  Analytics::NorvelStudioProviderV2 provider;
  provider.LevelStart(3);
  provider.FailLevel(4);
  provider.CustomEvent("shop");
  std::vector<nlohmann::json> events;
  for (const auto& l : SdkLines())
    if (l["call"] == "logAppEvent") events.push_back(l);
  ASSERT_EQ(events.size(), 5u);
  const auto expect = [&](std::size_t i, const char* name, double value, const nlohmann::json& params) {
    EXPECT_EQ(events[i]["name"], name) << i;
    EXPECT_DOUBLE_EQ(events[i]["valueToSum"].get<double>(), value) << i;
    EXPECT_EQ(events[i]["parameters"], params) << i;
  };
  expect(0, "fb_mobile_spent_credits", 1.0, {{"level", 3}});
  expect(1, "level_start", 3.0, {{"level", 3}});
  expect(2, "fb_mobile_spent_credits", 1.0, {{"level", 4}});
  expect(3, "level_fail", 4.0, {{"level", 4}});
  expect(4, "fb_mobile_spent_credits", 1.0, {{"param", "shop"}});
  EXPECT_EQ(CountCalls("social", "init"), 1) << "the provider initialises the social SDK when it is not yet";
}

struct Listener : engine::Behaviour {
  std::vector<bool> heard;
};

TEST_F(AnalyticsAdsTest, TheFrameworkProviderReportsEveryAdShownWithinTheCallAndIsInstalledOnce) {
  auto& ads = world.CreateGameObject("Ads").AddComponent<Ads::AdsSystem>();
  auto& listener = world.CreateGameObject("L").AddComponent<Listener>();
  ads.ShowAds({&listener, [&listener](bool shown) { listener.heard.push_back(shown); }});
  EXPECT_EQ(listener.heard, std::vector<bool>{true});
  ads.ShowAds({});  // no callback: shown, nothing reported
  Ads::IAdsProvider* first = Ads::AdsSystem::provider();
  world.CreateGameObject("Ads2").AddComponent<Ads::AdsSystem>();
  EXPECT_EQ(Ads::AdsSystem::provider(), first) << "a later ad service keeps the process's provider";
  EXPECT_EQ(CountCalls("ads", "init"), 1);
  EXPECT_EQ(CountCalls("ads", "showAds"), 2);
}

TEST_F(AnalyticsAdsTest, TheAttributionTokenIsRecordedAndLoggedOnlyMasked) {
  engine::log::Capture cap;
  engine::platform::AttributionConfig config("abcd12345678", engine::platform::AttributionEnvironment::Production, true);
  config.setSendInBackground(true);
  engine::platform::AttributionSdk::start(config);
  const auto lines = SdkLines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0]["appToken"], "abcd********");
  EXPECT_EQ(lines[0]["environment"], "production");
  EXPECT_EQ(lines[0]["logLevel"], "info");
  EXPECT_EQ(lines[0]["sendInBackground"], true);
  for (const auto& e : cap.entries()) EXPECT_EQ(e.text.find("12345678"), std::string::npos) << e.text;
  std::ifstream in(dataDir / "analytics.jsonl");
  const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(file.find("12345678"), std::string::npos);
  EXPECT_EQ(engine::platform::MaskSecret("abc"), "***");
}

}  // namespace

// The game's sounds heard through --audio-out: level 1 won by the bot, its wave cut into short
// windows and read by energy (no sample-exact snapshot): a click at each rope attach, the rotor
// louder in the climb than at idle, the jingle at the win; with the "Sound" switch off the same
// run writes silence.
#include "engine/app/App.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/World.h"
#include "engine/platform/PlayerPrefs.h"
#include "framework/di/MonoDI.h"
#include "framework/signals/SignalBus.h"
#include "framework/ui/FinishLevelHandler.h"
#include "game/bot/Install.h"
#include "game/helicopter/Helicopter.h"
#include "game/rope/RopeHead.h"
#include "tests/support/AppFlowFixture.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <vector>

namespace GameTests {
namespace {

using FinishSignal = Template::Scripts::UI::WinLose::FinishLevelHandler::FinishSignal;
struct WinListener : engine::Behaviour {};

constexpr double kWindow = 0.01;  // seconds a window

class SoundTest : public flowtest::AppFlowFixture {
 protected:
  // Times are the world's unscaled seconds, while rms is indexed by window from the start of the
  // wave; Slice() turns the one into the other.
  struct Run {
    std::vector<double> attaches;  // unscaled times of the frames where a head got attached
    std::optional<double> win;
    std::vector<std::pair<double, float>> speed;  // the helicopter's speed, frame by frame
    std::vector<double> rms;                      // per window of the wave
  };

  // The listener's volume is set through a static call, outside the App, so it goes back to full
  // here for the next test in the process.
  void TearDown() override {
    engine::AudioListener::SetVolume(1.f);
    flowtest::AppFlowFixture::TearDown();
  }

  Run Play() {
    Run run;
    const auto wav = dataDir / "run.wav";
    engine::AppOptions o;
    o.headless = true;
    o.level = 1;
    o.dataDir = dataDir.string();
    o.autoplay = "win";
    o.audioOut = wav.string();
    app = std::make_unique<engine::App>(o);
    Project::Scripts::Bot::InstallAppDrivers(*app);
    app->Start();
    engine::World& world = app->world();
    auto* listener = &world.CreateGameObject("WinListener").AddComponent<WinListener>();
    Template::Scripts::DI::MonoDI::Instance()->signalBus()->Sub<FinishSignal>(listener, [&](FinishSignal s) {
      // Keeps the first win only, so a repeated signal cannot move the time the jingle is measured
      // from.
      if (s.IsWin && !run.win) run.win = world.time().unscaledTime;
    });
    int attached = 0;
    while (!app->Finished()) {
      app->Step();
      int now = 0;
      for (auto* h : world.FindObjectsOfType<Project::Scripts::Rope::RopeHead>()) now += h->IsAttached() ? 1 : 0;
      // A rise in the count is one entry, so two heads attached within one frame give a single
      // time; a head let go lowers the count and can be recorded again.
      if (now > attached) run.attaches.push_back(world.time().unscaledTime);
      attached = now;
      if (auto* heli = world.FindObjectOfType<Project::Scripts::Helicopter::Helicopter>())
        run.speed.emplace_back(world.time().unscaledTime, heli->speed());
    }
    // The app is finished and destroyed before the wave is opened, so nothing is still writing it;
    // `world` and `listener` must not be used past this point.
    app->Finish();
    app.reset();

    std::ifstream in(wav, std::ios::binary);
    std::string b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_GT(b.size(), 44u);
    // EXPECT_GT does not stop the run, and the unsigned `b.size() - 44` below would wrap on a
    // shorter file.
    if (b.size() <= 44) return run;
    std::vector<std::int16_t> s((b.size() - 44) / 2);
    std::memcpy(s.data(), b.data() + 44, s.size() * 2);
    // 0.01 s at 48000 is 480, times 2 is 960 samples a window; a last window that is not full is
    // dropped.
    const auto per = static_cast<std::size_t>(kWindow * 48000) * 2;
    for (std::size_t at = 0; at + per <= s.size(); at += per) {
      double e = 0;
      for (std::size_t i = at; i < at + per; ++i) e += static_cast<double>(s[i]) * s[i];
      // Root mean square scaled to 0..1: a window filled with 16384 gives 0.5, and only samples
      // that are all zero give exactly 0.
      run.rms.push_back(std::sqrt(e / static_cast<double>(per)) / 32768.0);
    }
    return run;
  }

  // Both ends round down to a window and the last is left out: 2.004 to 2.056 s gives windows 200
  // to 204. Times before the start are clamped before the cast to unsigned, and a range past the
  // end comes back empty.
  static std::vector<double> Slice(const Run& r, double from, double to) {
    const auto a = static_cast<std::size_t>(std::max(0.0, from) / kWindow);
    const auto b = std::min(r.rms.size(), static_cast<std::size_t>(std::max(0.0, to) / kWindow));
    return a < b ? std::vector<double>(r.rms.begin() + static_cast<long>(a), r.rms.begin() + static_cast<long>(b))
                 : std::vector<double>{};
  }
  // Takes a copy because nth_element reorders it; an even count gives the upper middle, so {1, 2,
  // 3, 4} gives 3.
  static double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
    return v[v.size() / 2];
  }
  static double Peak(const std::vector<double>& v) { return v.empty() ? 0 : *std::max_element(v.begin(), v.end()); }
  static double Mean(const std::vector<double>& v) {
    double t = 0;
    for (double x : v) t += x;
    return v.empty() ? 0 : t / static_cast<double>(v.size());
  }
};

TEST_F(SoundTest, TheWinOfLevelOneClicksAtEachAttachClimbsLouderAndPlaysTheJingle) {
  const Run r = Play();
  ASSERT_TRUE(r.win.has_value());
  ASSERT_GE(r.attaches.size(), 2u) << "level 1 has two ropes";
  // Ties the wave's clock to the game's within five windows; each slice below relies on it.
  ASSERT_NEAR(static_cast<double>(r.rms.size()) * kWindow, r.speed.back().first, 0.05) << "the wave lasts the run";

  for (double t : r.attaches) {
    const double click = Peak(Slice(r, t - 0.03, t + 0.08));
    // The background stops 0.1 s before the attach to keep the click out of it, and a median is
    // hardly moved by another short sound in that stretch.
    const double around = Median(Slice(r, t - 1.0, t - 0.1));
    EXPECT_GT(click, 4 * around) << "no attach click at " << t << " s";
  }

  // Idle: before the first climb; climbing: where the helicopter is near its top speed.
  float top = 0;
  for (auto [t, v] : r.speed) top = std::max(top, v);
  // Also guarantees that the find_if below finds a moving frame, so its result can be
  // dereferenced.
  ASSERT_GT(top, 0.f);
  std::vector<double> idle, climb;
  const double firstMove = std::find_if(r.speed.begin(), r.speed.end(), [](auto p) { return p.second > 0.f; })->first;
  for (auto [t, v] : r.speed) {
    if (t >= *r.win - 0.1) break;
    // The windows of the 1/60 s that end at this frame: at t = 1.0 they are 98 and 99.
    const auto w = Slice(r, t - 1.0 / 60, t);
    if (t < firstMove) idle.insert(idle.end(), w.begin(), w.end());
    if (v > 0.9f * top) climb.insert(climb.end(), w.begin(), w.end());
  }
  // The median of nothing is 0, so with no idle windows the comparison would pass for any audible
  // climb.
  ASSERT_FALSE(idle.empty());
  ASSERT_FALSE(climb.empty());
  EXPECT_GT(Median(climb), 2 * Median(idle)) << "the rotor does not rise with the climb";

  // A mean over the 0.6 s, not a peak, so one loud click cannot pass for the jingle.
  const double jingle = Mean(Slice(r, *r.win, *r.win + 0.6));
  const double before = Mean(Slice(r, *r.win - 1.0, *r.win - 0.1));
  EXPECT_GT(jingle, 1.4 * before) << "no jingle at the win (" << *r.win << " s)";
}

TEST_F(SoundTest, WithTheSoundSwitchOffTheSameRunIsSilent) {
  engine::PlayerPrefs::SetInt("Sound", 0);
  const Run r = Play();
  ASSERT_TRUE(r.win.has_value());
  // Peak() of an empty list is 0, so without this a missing wave would count as silence.
  ASSERT_FALSE(r.rms.empty());
  EXPECT_EQ(Peak(r.rms), 0.0);
  // The default of 1 makes a lost key fail here too.
  EXPECT_EQ(engine::PlayerPrefs::GetInt("Sound", 1), 0) << "the switch is kept";
}

}  // namespace
}  // namespace GameTests

// The presence detectors over a real savable store (in memory, autosave passes an hour apart) and
// an injected clock: the one-second threshold, shared stamps, the day count's banker's rounding of
// a single-precision value, and stamps that are absent or damaged.
#include "framework/runtime/DailyDetector.h"
#include "framework/runtime/MissingDetector.h"
#include "framework/savable/SavableAPI.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <ctime>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

using namespace Template::Scripts::TimeServices;
using Template::Scripts::Savable::IFileInterface;
using Template::Scripts::Savable::SavableAPI;
using Template::Scripts::Savable::SavableContext;

namespace {

class MemoryFile final : public IFileInterface {
 public:
  void WriteBytes(const std::string& path, std::span<const std::uint8_t> bytes) override {
    std::lock_guard lock(_mutex);
    _files[path].assign(bytes.begin(), bytes.end());
  }
  std::vector<std::uint8_t> ReadBytes(const std::string& path) override {
    std::lock_guard lock(_mutex);
    auto it = _files.find(path);
    return it == _files.end() ? std::vector<std::uint8_t>{} : it->second;
  }

 private:
  std::mutex _mutex;
  std::map<std::string, std::vector<std::uint8_t>> _files;
};

constexpr std::int64_t kSecond = DateTime::TicksPerSecond;
constexpr std::int64_t kHour = 3600 * kSecond;
// 2024-03-01 12:00:00 in ticks.
constexpr std::int64_t kStart = 638'448'912'000'000'000;

struct Handler : IMissingHandler {
  std::vector<double> seen;
  void OnMissing(double secondMissing) override { seen.push_back(secondMissing); }
};

struct PresenceTest : ::testing::Test {
  std::shared_ptr<MemoryFile> file = std::make_shared<MemoryFile>();
  SavableAPI store{SavableContext{"/saves/presence.bin"}, file, std::chrono::hours(1)};
  TimeService service;
  DateTime now{kStart};
  Clock clock = [this] { return now; };
};

TEST_F(PresenceTest, MissingFiresOnlyForGapsAboveOneSecond) {
  struct Case {
    const char* name;
    std::int64_t gapTicks;
    bool fires;
  };
  const Case cases[] = {
      {"same moment", 0, false},
      {"one frame", kSecond / 60, false},
      {"exactly 1.0 s", kSecond, false},
      {"1.0 s and one tick", kSecond + 1, true},
      {"1.01 s", kSecond + kSecond / 100, true},
      {"an hour in the background", kHour, true},
      {"clock set back 5 s", -5 * kSecond, false},
  };
  Handler handler;
  MissingDetector detector(store, service, 7, clock);
  detector.Register(handler);
  service.UpdateFromMono(0.016f);
  EXPECT_TRUE(handler.seen.empty()) << "no stamp yet: reads as now";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    handler.seen.clear();
    now.Ticks += c.gapTicks;
    service.UpdateFromMono(0.016f);
    if (c.fires) {
      ASSERT_EQ(handler.seen.size(), 1u);
      EXPECT_EQ(handler.seen[0], static_cast<double>(c.gapTicks) / 1e7);
    } else {
      EXPECT_TRUE(handler.seen.empty());
    }
    EXPECT_EQ(store.GetLong(7, 0), now.Ticks) << "every tick stamps the current time";
  }
}

TEST_F(PresenceTest, EveryTickIsOneChangeOfTheStore) {
  MissingDetector detector(store, service, 7, clock);
  const std::uint64_t before = store.SavedTimes();
  for (int i = 0; i < 3; ++i) service.UpdateFromMono(0.016f);
  EXPECT_EQ(store.SavedTimes(), before + 3);
}

TEST_F(PresenceTest, DetectorsWithOneKeyShareTheStamp) {
  Handler first, second;
  MissingDetector a(store, service, 3, clock), b(store, service, 3, clock);
  a.Register(first);
  b.Register(second);
  service.UpdateFromMono(0.016f);
  now.Ticks += 5 * kSecond;
  service.UpdateFromMono(0.016f);
  EXPECT_EQ(first.seen, std::vector<double>{5.0});
  EXPECT_TRUE(second.seen.empty()) << "the second to tick sees the first one's fresh stamp";
}

TEST_F(PresenceTest, AfterARestartTheFirstTickMeasuresTheWholeAbsence) {
  store.SaveLong(9, kStart - 2 * kHour);  // the last frame of the previous run
  Handler handler;
  MissingDetector detector(store, service, 9, clock);
  detector.Register(handler);
  service.UpdateFromMono(0.016f);
  EXPECT_EQ(handler.seen, std::vector<double>{7200.0});
}

TEST_F(PresenceTest, AStampThatIsNoDateTimeReadsAsNow) {
  Handler handler;
  MissingDetector detector(store, service, 4, clock);
  detector.Register(handler);
  for (std::int64_t damaged : {std::int64_t{-1}, INT64_MIN, INT64_MAX}) {
    store.SaveLong(4, damaged);
    service.UpdateFromMono(0.016f);
    EXPECT_TRUE(handler.seen.empty()) << damaged;
    EXPECT_EQ(store.GetLong(4, 0), now.Ticks) << "overwritten by this tick's stamp";
  }
}

TEST_F(PresenceTest, HandlersAreToldInOrderAndDetectorsLeaveTheServiceWhenTheyGo) {
  std::vector<int> order;
  struct Ordered : IMissingHandler {
    Ordered(int i, std::vector<int>& o) : id(i), out(o) {}
    int id;
    std::vector<int>& out;
    void OnMissing(double) override { out.push_back(id); }
  } one(1, order), two(2, order);
  {
    MissingDetector detector(store, service, 5, clock);
    detector.Register(one);
    detector.Register(two);
    detector.Register(one);
    detector.UnRegister(one);  // the first occurrence
    service.UpdateFromMono(0.016f);
    now.Ticks += 2 * kSecond;
    service.UpdateFromMono(0.016f);
    EXPECT_EQ(order, (std::vector<int>{2, 1}));
  }
  // Gone: the service no longer ticks it (a tick would touch freed memory under the sanitizer).
  now.Ticks += 2 * kSecond;
  service.UpdateFromMono(0.016f);
  EXPECT_EQ(order.size(), 2u);

  // A detector that outlives its service does not touch it when it goes.
  auto shortLived = std::make_unique<TimeService>();
  auto detector = std::make_unique<MissingDetector>(store, *shortLived, 6, clock);
  shortLived.reset();
  detector.reset();
}

TEST_F(PresenceTest, DaysSinceTheStampRoundHalvesToEven) {
  struct Case {
    const char* name;
    std::int64_t afterTicks;
    int days;
  };
  const Case cases[] = {
      {"at once", 0, 0},
      {"12 h (0.5)", 12 * kHour, 0},
      {"24 h", 24 * kHour, 1},
      {"36 h (1.5)", 36 * kHour, 2},
      {"60 h (2.5)", 60 * kHour, 2},
      {"84 h (3.5)", 84 * kHour, 4},
      {"60 h and one tick: 2.5 in single precision", 60 * kHour + 1, 2},
      {"60 h and a minute", 60 * kHour + 60 * kSecond, 3},
      {"36 h earlier (clock set back)", -36 * kHour, -2},
      {"60 h earlier", -60 * kHour, -2},
  };
  DailyDetector daily(store, 11);
  daily.SetCurrentDay(DateTime{kStart});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(daily.GetCurrentDay(DateTime{kStart + c.afterTicks}), c.days);
  }
  EXPECT_EQ(store.GetLong(11, 0), kStart) << "reading never moves the stamp";
}

TEST_F(PresenceTest, DayCountWithoutStampIsZeroAndStoresNothingCounted) {
  DailyDetector daily(store, 12);
  const std::uint64_t before = store.SavedTimes();
  EXPECT_EQ(daily.GetCurrentDay(DateTime{kStart}), 0);
  EXPECT_EQ(store.SavedTimes(), before);
  daily.SetCurrentDay(DateTime{kStart + kHour});
  EXPECT_EQ(store.SavedTimes(), before + 1);
  EXPECT_EQ(daily.GetCurrentDay(DateTime{kStart + kHour + 48 * kHour}), 2);
}

TEST(DateTimeTest, NowIsTheLocalClockInTicks) {
  const std::time_t t = std::time(nullptr);
  std::tm local{};
  ASSERT_TRUE(localtime_r(&t, &local));
  const std::int64_t expected = DateTime::UnixEpochTicks + (static_cast<std::int64_t>(t) + local.tm_gmtoff) * kSecond;
  const DateTime now = DateTime::Now();
  EXPECT_NEAR(static_cast<double>(now.Ticks - expected), 0.0, 2.0 * kSecond);
  EXPECT_TRUE(DateTime::IsValid(now.Ticks));
}

}  // namespace

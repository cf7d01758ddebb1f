// The store and its autosave loop over an in-memory file. Most tests use an interval of an hour and
// drive the loop's passes by hand (RunPassNow), so that "between two passes" is exact and nothing
// sleeps.
#include "SavableTestSupport.h"
#include "engine/core/Log.h"
#include "framework/savable/SavableAPI.h"
#include "framework/savable/SavableAPIUtils.h"
#include "framework/savable/SaveFile.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

using namespace savable_test;
using namespace std::chrono_literals;

namespace {

const std::string kPath = "/saves/slot.bin";
constexpr std::chrono::milliseconds kManualPasses = std::chrono::hours(1);

DataSource Parse(const Bytes& bytes) {
  DataSource d;
  ReadSaveFile(bytes, d);
  return d;
}

struct SavableStoreTest : ::testing::Test {
  std::shared_ptr<FakeFile> file = std::make_shared<FakeFile>();

  std::unique_ptr<SavableAPI> Open(std::chrono::milliseconds interval = kManualPasses) {
    return std::make_unique<SavableAPI>(SavableContext{kPath}, file, interval);
  }
  static void Pass(SavableAPI& store) { ASSERT_TRUE(store.Thread().RunPassNow(10s)); }
  DataSource OnDisk() const { return Parse(file->ReadBytes(kPath)); }
};

}  // namespace

TEST_F(SavableStoreTest, MissingFileGivesDefaultsAndNothingIsWrittenUntilAChange) {
  auto store = Open();
  EXPECT_EQ(store->GetInt(1, -5), -5);
  EXPECT_EQ(store->GetUInt(1, 5u), 5u);
  EXPECT_EQ(store->GetLong(1, -6), -6);
  EXPECT_EQ(store->GetULong(1, 6u), 6u);
  EXPECT_EQ(store->GetFloat(1, 0.25f), 0.25f);
  EXPECT_EQ(store->GetDouble(1, 0.125), 0.125);
  EXPECT_EQ(store->GetString(1, "d"), "d");
  EXPECT_EQ(store->SavedTimes(), 0u);
  Pass(*store);
  Pass(*store);
  EXPECT_EQ(file->Writes(), 0u);
  EXPECT_FALSE(file->Exists(kPath));

  // The defaults that the reads stored reach the file together with the next counted change.
  store->SaveInt(2, 20);
  EXPECT_EQ(store->SavedTimes(), 1u);
  Pass(*store);
  ASSERT_EQ(file->Writes(), 1u);
  const DataSource disk = OnDisk();
  EXPECT_EQ(*disk.IntIds, (std::vector<std::uint16_t>{1, 2}));
  EXPECT_EQ(*disk.Ints, (std::vector<std::int32_t>{-5, 20}));
  EXPECT_EQ(*disk.Strings, std::vector<std::string>{"d"});
}

TEST_F(SavableStoreTest, ManySavesBetweenTwoPassesMakeOneWriteOfTheLastValues) {
  auto store = Open();
  Pass(*store);
  for (int i = 0; i < 100; ++i) {
    store->SaveInt(1, i);
    store->SaveString(2, "v" + std::to_string(i));
  }
  Pass(*store);
  Pass(*store);
  ASSERT_EQ(file->Writes(), 1u);
  const DataSource disk = OnDisk();
  EXPECT_EQ(*disk.Ints, std::vector<std::int32_t>{99});
  EXPECT_EQ(*disk.Strings, std::vector<std::string>{"v99"});
}

TEST_F(SavableStoreTest, GetWritesNothingButDeletingAnAbsentIdWritesAgain) {
  DataSource initial;
  Add<std::int64_t>(initial, 4, 44);
  file->Put(kPath, WriteSaveFile(initial));
  auto store = Open();
  EXPECT_EQ(store->GetLong(4, 0), 44);
  EXPECT_EQ(store->GetLong(5, 55), 55);
  Pass(*store);
  EXPECT_EQ(file->Writes(), 0u);

  store->DeleteDouble(99);
  EXPECT_EQ(store->SavedTimes(), 1u);
  Pass(*store);
  ASSERT_EQ(file->Writes(), 1u);
  EXPECT_EQ(*OnDisk().Longs, (std::vector<std::int64_t>{44, 55}));

  store->DeleteLong(4);
  Pass(*store);
  ASSERT_EQ(file->Writes(), 2u);
  EXPECT_EQ(*OnDisk().LongIds, std::vector<std::uint16_t>{5});
}

TEST_F(SavableStoreTest, EveryTypeSurvivesAWriteAndAReopen) {
  {
    auto store = Open();
    store->SaveInt(5, -7);
    store->SaveUInt(5, 4000000000u);
    store->SaveLong(5, -9000000000LL);
    store->SaveULong(5, 18000000000000000000ull);
    store->SaveFloat(5, 0.1f);
    store->SaveDouble(5, 0.1);
    store->SaveString(5, "h\xC3\xA9");
    store->SaveString(6, "bad \xFF");  // kept as the file will hold it
    Pass(*store);
  }
  auto store = Open();
  EXPECT_EQ(store->GetInt(5, 0), -7);
  EXPECT_EQ(store->GetUInt(5, 0), 4000000000u);
  EXPECT_EQ(store->GetLong(5, 0), -9000000000LL);
  EXPECT_EQ(store->GetULong(5, 0), 18000000000000000000ull);
  EXPECT_EQ(store->GetFloat(5, 0), 0.1f);
  EXPECT_EQ(store->GetDouble(5, 0), 0.1);
  EXPECT_EQ(store->GetString(5, ""), "h\xC3\xA9");
  EXPECT_EQ(store->GetString(6, ""), "bad \xEF\xBF\xBD");
  EXPECT_EQ(store->SavedTimes(), 0u);
}

TEST_F(SavableStoreTest, StringIdsInEntryOrderAndAReturnedArrayStaysAsItWas) {
  auto store = Open();
  store->SaveString(9, "a");
  store->SaveString(3, "b");
  store->SaveInt(3, 1);  // another type, another id space
  store->SaveString(7, "c");
  const auto ids = store->GetAllIdsOfString();
  EXPECT_EQ(*ids, (std::vector<std::uint16_t>{9, 3, 7}));
  store->DeleteString(3);
  store->SaveString(1, "d");
  EXPECT_EQ(*ids, (std::vector<std::uint16_t>{9, 3, 7}));
  EXPECT_EQ(*store->GetAllIdsOfString(), (std::vector<std::uint16_t>{9, 7, 1}));
  EXPECT_EQ(store->GetInt(3, 0), 1);
  EXPECT_EQ(store->GetString(3, "gone"), "gone");
}

TEST_F(SavableStoreTest, ACopyOfTheRecordKeepsItsMoment) {
  auto store = Open();
  store->SaveInt(1, 1);
  const DataSource before = store->DataSource();
  store->SaveInt(1, 2);  // an in-place change, but the copy holds the array
  store->SaveInt(2, 3);
  EXPECT_EQ(*before.Ints, std::vector<std::int32_t>{1});
  EXPECT_EQ(before.CountInts, 1);
  EXPECT_EQ(store->GetInt(1, 0), 2);
  store->SaveInt(1, 4);  // no copy holds the new array: written in place
  EXPECT_EQ(*store->DataSource().Ints, (std::vector<std::int32_t>{4, 3}));
}

TEST_F(SavableStoreTest, AFailedWriteIsRetriedOnEveryPassUntilItSucceeds) {
  engine::log::Capture capture;
  auto store = Open();
  Pass(*store);
  file->FailNextWrites(2);
  store->SaveInt(1, 1);
  std::string error;
  std::thread passes([&] { Pass(*store); });
  EXPECT_EQ(store->Thread().WaitForWrite(store->SavedTimes(), 10s, &error), SavableThread::WaitResult::Failed);
  passes.join();
  EXPECT_NE(error.find("disk full"), std::string::npos) << error;
  Pass(*store);
  EXPECT_EQ(file->FailedWrites(), 2);
  EXPECT_EQ(file->Writes(), 0u);
  Pass(*store);  // no further change: the retry alone writes
  EXPECT_EQ(file->Writes(), 1u);
  EXPECT_EQ(store->Thread().WaitForWrite(1, 0ms), SavableThread::WaitResult::Written);
  EXPECT_EQ(*OnDisk().Ints, std::vector<std::int32_t>{1});
  Pass(*store);
  EXPECT_EQ(file->Writes(), 1u);
  EXPECT_EQ(capture.count(engine::log::Level::Warning) + capture.count(engine::log::Level::Error), 0);
}

TEST_F(SavableStoreTest, WritesWithinAPassIntervalOfAChange) {
  auto store = Open(kAutoSaveInterval);
  store->SaveInt(1, 1);
  EXPECT_EQ(store->Thread().WaitForWrite(store->SavedTimes(), 10s), SavableThread::WaitResult::Written);
  EXPECT_TRUE(file->Exists(kPath));
}

TEST_F(SavableStoreTest, AfterDisposeTheLoopHasEndedAndChangesStayInMemory) {
  auto store = Open(1ms);
  store->SaveInt(1, 1);
  ASSERT_EQ(store->Thread().WaitForWrite(store->SavedTimes(), 10s), SavableThread::WaitResult::Written);
  store->Dispose();
  EXPECT_FALSE(store->Thread().IsAutoSaving());
  const std::size_t writes = file->Writes();
  store->SaveInt(1, 2);
  EXPECT_FALSE(store->Thread().RunPassNow(1s));
  std::this_thread::sleep_for(20ms);  // twenty intervals: a live loop would have written
  EXPECT_EQ(file->Writes(), writes);
  EXPECT_EQ(*OnDisk().Ints, std::vector<std::int32_t>{1});
  EXPECT_EQ(store->GetInt(1, 0), 2);
  store->Dispose();  // again: nothing happens
}

TEST_F(SavableStoreTest, SecondStartWarnsAndARestartAfterDisposeRuns) {
  auto store = Open();
  {
    engine::log::Capture capture;
    store->Thread().StartAutoSave();
    EXPECT_EQ(capture.count(engine::log::Level::Warning, "Thread is already started"), 1);
  }
  store->Dispose();
  engine::log::Capture capture;
  store->Thread().StartAutoSave();
  EXPECT_EQ(capture.count(engine::log::Level::Warning), 0);
  store->SaveInt(1, 1);
  Pass(*store);
  EXPECT_EQ(file->Writes(), 1u);
}

TEST_F(SavableStoreTest, AWrittenFileNeverMixesTwoMoments) {
  // Each round changes id 1, then id 2, then the long 3, in place: at every moment
  // int1 >= int2 >= long3 >= int1 - 1. A file taken from a half-done change would break that.
  // The changes go on until the worker has written many times while they ran (however the
  // threads are scheduled), within a generous bound.
  constexpr std::size_t kWritesDuringChanges = 20;
  auto store = Open(0ms);
  const auto deadline = std::chrono::steady_clock::now() + 120s;
  int k = 0;
  while (k < 20000 || file->Writes() < kWritesDuringChanges) {
    ++k;
    store->SaveInt(1, k);
    store->SaveInt(2, k);
    store->SaveLong(3, k);
    if (k % 1024 == 0) {
      ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the worker wrote too rarely";
    }
  }
  store->Dispose();
  const auto history = file->History();
  ASSERT_GE(history.size(), kWritesDuringChanges);
  for (const Bytes& bytes : history) {
    const DataSource d = Parse(bytes);
    ASSERT_LE(d.CountInts, 2);
    ASSERT_LE(d.CountLong, 1);
    const std::int64_t a = d.CountInts > 0 ? (*d.Ints)[0] : 0;
    const std::int64_t b = d.CountInts > 1 ? (*d.Ints)[1] : 0;
    const std::int64_t c = d.CountLong > 0 ? (*d.Longs)[0] : 0;
    EXPECT_TRUE(a >= b && b >= c && c >= a - 1) << a << " " << b << " " << c;
  }
}

TEST_F(SavableStoreTest, TheEntryBeyond65535IsRefusedWithAClearError) {
  DataSource full;
  full.CountInts = static_cast<std::uint16_t>(kMaxEntriesPerType);
  full.IntIds = std::make_shared<std::vector<std::uint16_t>>(kMaxEntriesPerType);
  for (std::size_t i = 0; i < kMaxEntriesPerType; ++i) (*full.IntIds)[i] = static_cast<std::uint16_t>(i + 1);
  full.Ints = std::make_shared<std::vector<std::int32_t>>(kMaxEntriesPerType, 3);
  file->Put(kPath, WriteSaveFile(full));

  auto store = Open();
  EXPECT_THROW(store->SaveInt(0, 1), SavableCapacityError);
  EXPECT_EQ(store->SavedTimes(), 0u);
  EXPECT_EQ(store->DataSource().CountInts, kMaxEntriesPerType);
  {
    engine::log::Capture capture;
    EXPECT_EQ(store->GetInt(0, 8), 8);
    EXPECT_EQ(capture.count(engine::log::Level::Warning, "full"), 1);
  }
  EXPECT_EQ(store->DataSource().CountInts, kMaxEntriesPerType);
  store->SaveInt(65535, 4);  // existing ids still change, and other types are not affected
  store->SaveUInt(0, 1);
  EXPECT_EQ(store->GetInt(65535, 0), 4);
  EXPECT_EQ(store->SavedTimes(), 2u);
}

TEST_F(SavableStoreTest, OpensOverADamagedFile) {
  file->Put(kPath, Hex({0x03, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x02}));  // three ints promised, one there
  auto store = Open();
  const DataSource d = store->DataSource();
  ExpectWellFormed(d);
  EXPECT_EQ(d.CountInts, 1) << "as many entries as the bytes hold";
  EXPECT_EQ(store->GetInt(0x0200, 5), 1);  // the one int, with the id its two bytes after it give
  EXPECT_EQ(store->GetInt(0, 5), 5);
}

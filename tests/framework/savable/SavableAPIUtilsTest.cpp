// The array operations under every store operation: order, first/last occurrence, which arrays are
// replaced and which are written in place, the read that stores its default, and the entry cap.
#include "SavableTestSupport.h"
#include "framework/savable/SavableAPIUtils.h"

#include <gtest/gtest.h>

#include <string>

using namespace savable_test;

namespace {

template <typename T>
struct Arrays {
  std::uint16_t count = 0;
  SavableArray<std::uint16_t> ids;
  SavableArray<T> values;

  Arrays(std::vector<std::uint16_t> i, std::vector<T> v)
      : count(static_cast<std::uint16_t>(i.size())),
        ids(std::make_shared<std::vector<std::uint16_t>>(std::move(i))),
        values(std::make_shared<std::vector<T>>(std::move(v))) {}

  void Update(std::uint16_t id, const T& value) { SavableAPIUtils::Update(count, ids, values, id, value); }
  void Delete(std::uint16_t id) { SavableAPIUtils::Delete(ids, values, count, id); }
  T GetValue(std::uint16_t id, const T& def) { return SavableAPIUtils::GetValue(count, ids, values, id, def); }
};

}  // namespace

TEST(SavableAPIUtils, CreateReadsCountValuesInOrderAndZeroWhenShort) {
  const Bytes bytes = Hex({0x01, 0x00, 0x02, 0x00, 0x03});
  BinaryReader binary(bytes);
  UShortReader reader(binary);
  SavableArray<std::uint16_t> out = SavableAPIUtils::Create<std::uint16_t>(4, reader);
  EXPECT_EQ(*out, (std::vector<std::uint16_t>{1, 2, 0, 0}));
  EXPECT_EQ(binary.Remaining(), 1u);  // the short read consumed nothing
  EXPECT_TRUE(SavableAPIUtils::Create<std::uint16_t>(0, reader)->empty());
}

TEST(SavableAPIUtils, GetValueOfAnAbsentIdStoresItsDefault) {
  Arrays<std::int32_t> a({4}, {40});
  EXPECT_EQ(a.GetValue(9, 90), 90);
  EXPECT_EQ(a.count, 2);
  EXPECT_EQ(a.GetValue(9, 1234), 90);  // the first default stays
  EXPECT_EQ(a.count, 2);
  EXPECT_EQ(*a.ids, (std::vector<std::uint16_t>{4, 9}));
  EXPECT_EQ(*a.values, (std::vector<std::int32_t>{40, 90}));

  Arrays<std::string> empty({}, {});
  empty.ids.reset();  // an absent array reads as empty
  empty.values.reset();
  EXPECT_EQ(empty.GetValue(1, "d"), "d");
  EXPECT_EQ(*empty.ids, std::vector<std::uint16_t>{1});
}

TEST(SavableAPIUtils, UpdateWritesInPlaceOrAppendsIntoNewArrays) {
  Arrays<std::int64_t> a({1, 2, 3}, {10, 20, 30});
  const auto idsBefore = a.ids;
  const auto valuesBefore = a.values;

  a.Update(2, 22);  // existing id: same position, same arrays, count kept
  EXPECT_EQ(a.count, 3);
  EXPECT_EQ(a.ids, idsBefore);
  EXPECT_EQ(a.values, valuesBefore);
  EXPECT_EQ(*a.values, (std::vector<std::int64_t>{10, 22, 30}));

  a.Update(7, 70);  // new id: appended into new arrays; the old ones are unchanged
  EXPECT_EQ(a.count, 4);
  EXPECT_NE(a.ids, idsBefore);
  EXPECT_NE(a.values, valuesBefore);
  EXPECT_EQ(*a.ids, (std::vector<std::uint16_t>{1, 2, 3, 7}));
  EXPECT_EQ(*a.values, (std::vector<std::int64_t>{10, 22, 30, 70}));
  EXPECT_EQ(*idsBefore, (std::vector<std::uint16_t>{1, 2, 3}));
  EXPECT_EQ(*valuesBefore, (std::vector<std::int64_t>{10, 22, 30}));
}

TEST(SavableAPIUtils, DeleteClosesTheGapOrChangesNothing) {
  Arrays<std::string> a({1, 2, 3}, {"a", "b", "c"});
  const auto idsBefore = a.ids;
  a.Delete(9);
  EXPECT_EQ(a.count, 3);
  EXPECT_EQ(a.ids, idsBefore);  // not even replaced

  a.Delete(2);
  EXPECT_EQ(a.count, 2);
  EXPECT_EQ(*a.ids, (std::vector<std::uint16_t>{1, 3}));
  EXPECT_EQ(*a.values, (std::vector<std::string>{"a", "c"}));
  EXPECT_EQ(*idsBefore, (std::vector<std::uint16_t>{1, 2, 3}));  // a copy keeps its arrays
}

TEST(SavableAPIUtils, DuplicateIdsUseFirstForReadAndUpdateLastForDelete) {
  // As a damaged or hand-made file can hold them.
  Arrays<float> a({5, 6, 5}, {1.f, 2.f, 3.f});
  EXPECT_EQ(a.GetValue(5, 0.f), 1.f);
  a.Update(5, 9.f);
  EXPECT_EQ(*a.values, (std::vector<float>{9.f, 2.f, 3.f}));
  a.Delete(5);
  EXPECT_EQ(*a.ids, (std::vector<std::uint16_t>{5, 6}));
  EXPECT_EQ(*a.values, (std::vector<float>{9.f, 2.f}));
  EXPECT_EQ(a.count, 2);
}

TEST(SavableAPIUtils, TheEntryBeyond65535IsRefusedAndChangesNothing) {
  std::vector<std::uint16_t> ids(kMaxEntriesPerType);
  for (std::size_t i = 0; i < ids.size(); ++i) ids[i] = static_cast<std::uint16_t>(i);  // 0 .. 65534
  Arrays<std::uint32_t> a(ids, std::vector<std::uint32_t>(kMaxEntriesPerType, 1));
  const auto idsBefore = a.ids;
  const auto valuesBefore = a.values;

  try {
    a.Update(65535, 5);
    FAIL() << "no error";
  } catch (const SavableCapacityError& e) {
    EXPECT_NE(std::string(e.what()).find("65535"), std::string::npos) << e.what();
  }
  EXPECT_EQ(a.count, kMaxEntriesPerType);
  EXPECT_EQ(a.ids, idsBefore);
  EXPECT_EQ(a.values, valuesBefore);

  EXPECT_EQ(a.GetValue(65535, 77u), 77u);  // the default is returned but not stored
  EXPECT_EQ(a.count, kMaxEntriesPerType);
  EXPECT_EQ(a.ids, idsBefore);

  a.Update(65534, 8);  // existing ids still change
  EXPECT_EQ(a.values->back(), 8u);
}

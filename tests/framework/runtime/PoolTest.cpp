// The object pools: first in, first out; one entry per object however often it is put in;
// onMissing's two meanings; keys compared by identity; clearing; and engine objects that die while
// idle.
#include "framework/runtime/Pool.h"

#include "engine/core/World.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Template::Scripts::Utils;

namespace {

// A plain pooled object that records what it was told.
struct Item : IPoolObject {
  explicit Item(std::string n) : name(std::move(n)) {}
  std::string name;
  int entered = 0;
  int exited = 0;
  void OnEnterPool() override { ++entered; }
  void OnExitPool() override { ++exited; }
};
// A second element type: its pool must not share the first one's storage.
struct OtherItem : Item {
  using Item::Item;
};

struct Key {
  int value = 0;
};

std::shared_ptr<Item> Make(const char* name) { return std::make_shared<Item>(name); }

// Names of what successive takes return; "new" where onMissing was asked.
template <typename Take>
std::vector<std::string> Drain(int count, Take take) {
  std::vector<std::string> out;
  for (int i = 0; i < count; ++i) out.push_back(take());
  return out;
}

struct PoolTest : ::testing::Test {
  void SetUp() override {
    Pool<Item>::ForceClearAll();
    Pool<OtherItem>::ForceClearAll();
    PoolWithSO<Key, Item>::ForceClearAll();
  }
  void TearDown() override { SetUp(); }

  static std::string TakeItem() {
    return Pool<Item>::GetFromPool([] { return Make("new"); })->name;
  }
};

TEST_F(PoolTest, FirstInFirstOutAndOneEntryPerObject) {
  auto a = Make("a"), b = Make("b"), c = Make("c");
  Pool<Item>::SetInPool(a);
  Pool<Item>::SetInPool(b);
  Pool<Item>::SetInPool(a);  // again: told, not stored twice
  Pool<Item>::SetInPool(c);
  EXPECT_EQ(a->entered, 2);
  EXPECT_EQ(Drain(4, TakeItem), (std::vector<std::string>{"a", "b", "c", "new"}));
  EXPECT_EQ(a->exited, 1);
  EXPECT_EQ(b->exited, 1);

  // Put back in a new order, they come out in that order.
  Pool<Item>::SetInPool(c);
  Pool<Item>::SetInPool(a);
  EXPECT_EQ(Drain(3, TakeItem), (std::vector<std::string>{"c", "a", "new"}));
}

TEST_F(PoolTest, EmptyPoolReturnsExactlyWhatOnMissingMade) {
  auto made = Make("made");
  int asked = 0;
  std::shared_ptr<Item> got = Pool<Item>::GetFromPool([&] {
    ++asked;
    return made;
  });
  EXPECT_EQ(got, made);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(made->exited, 0) << "a new object starts in use without OnExitPool";
  EXPECT_EQ(made->entered, 0);
}

TEST_F(PoolTest, ForceClearAllDropsObjectsWithoutCallsAndOthersKeepThem) {
  auto a = Make("a");
  Pool<Item>::SetInPool(a);
  Pool<Item>::ForceClearAll();
  EXPECT_EQ(a.use_count(), 1) << "only the test holds it now";
  EXPECT_EQ(TakeItem(), "new");
  EXPECT_EQ(a->entered, 1);
  EXPECT_EQ(a->exited, 0);
}

TEST_F(PoolTest, EachClosedTypeHasItsOwnStorage) {
  Pool<Item>::SetInPool(Make("item"));
  Pool<OtherItem>::SetInPool(std::make_shared<OtherItem>("other"));
  EXPECT_EQ(Pool<OtherItem>::GetFromPool([] { return std::make_shared<OtherItem>("new"); })->name, "other");
  EXPECT_EQ(TakeItem(), "item");
}

TEST_F(PoolTest, PutWithoutObjectAndGetWithoutOnMissingAreCallerErrors) {
  EXPECT_THROW(Pool<Item>::SetInPool(nullptr), PoolError);
  EXPECT_THROW(Pool<Item>::GetFromPool({}), PoolError);
  Key k;
  EXPECT_THROW((PoolWithSO<Key, Item>::SetInPool(k, nullptr)), PoolError);
}

TEST_F(PoolTest, KeysEqualInValueButDistinctGetSeparateLists) {
  using P = PoolWithSO<Key, Item>;
  Key first{7}, second{7};
  auto a = Make("a"), b = Make("b"), c = Make("c");
  P::SetInPool(first, a);
  P::SetInPool(second, b);
  P::SetInPool(first, c);
  P::SetInPool(first, a);  // again under the same key: told, stored once
  EXPECT_EQ(a->entered, 2);

  const auto take = [](const Key& k) {
    return [&k] { return P::GetFromPool(k, [&k] { P::SetInPool(k, Make("new")); })->name; };
  };
  EXPECT_EQ(Drain(3, take(first)), (std::vector<std::string>{"a", "c", "new"}));
  EXPECT_EQ(Drain(2, take(second)), (std::vector<std::string>{"b", "new"}));
  EXPECT_EQ(a->exited, 1);

  P::ForceClearAll();
  P::SetInPool(first, b);
  P::ForceClearAll();
  EXPECT_EQ(take(first)(), "new") << "after clearing, onMissing makes the object";
}

TEST_F(PoolTest, OnMissingMustFillTheKeyElseTheTakeFails) {
  using P = PoolWithSO<Key, Item>;
  struct Case {
    const char* name;
    bool keySeen;       // the key has an entry (emptied) before the take
    int objectsMade;    // what each onMissing call puts in for the key
    int expectedCalls;  // onMissing calls of the take
    bool fails;
  };
  const Case cases[] = {
      {"unknown key, one object made", false, 1, 1, false},
      {"emptied key, one object made", true, 1, 1, false},
      {"unknown key, nothing made", false, 0, 1, true},
      {"emptied key, nothing made", true, 0, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    P::ForceClearAll();
    Key key, otherKey;
    if (c.keySeen) {
      P::SetInPool(key, Make("old"));
      P::GetFromPool(key, {});
    }
    int calls = 0;
    std::shared_ptr<Item> made;
    const auto onMissing = [&] {
      ++calls;
      P::SetInPool(otherKey, Make("elsewhere"));  // other keys may be added meanwhile
      for (int i = 0; i < c.objectsMade; ++i) P::SetInPool(key, made = Make("made"));
    };
    if (c.fails) {
      EXPECT_THROW(P::GetFromPool(key, onMissing), PoolError);
    } else {
      std::shared_ptr<Item> got = P::GetFromPool(key, onMissing);
      EXPECT_EQ(got, made);
      EXPECT_EQ(got->entered, 1);
      EXPECT_EQ(got->exited, 1) << "taken out of the pool like any idle object";
    }
    EXPECT_EQ(calls, c.expectedCalls);
  }
}

// Engine objects are held by Ref: one destroyed while idle is never handed out or called.
class PooledBehaviour : public engine::Behaviour, public IPoolObject {
 public:
  int exited = 0;
  void OnEnterPool() override {}
  void OnExitPool() override { ++exited; }
};

TEST_F(PoolTest, EngineObjectsDestroyedWhileIdleCountAsAbsent) {
  using P = Pool<PooledBehaviour>;
  P::ForceClearAll();
  engine::World world;
  auto& first = world.CreateGameObject("first").AddComponent<PooledBehaviour>();
  auto& second = world.CreateGameObject("second").AddComponent<PooledBehaviour>();
  P::SetInPool(first);
  P::SetInPool(second);
  world.Destroy(first.gameObject());
  world.RunFrame(1.f / 60);

  int made = 0;
  const auto onMissing = [&]() -> engine::Ref<PooledBehaviour> {
    ++made;
    return world.CreateGameObject("made").AddComponent<PooledBehaviour>();
  };
  engine::Ref<PooledBehaviour> got = P::GetFromPool(onMissing);
  EXPECT_EQ(got.get(), &second);
  EXPECT_EQ(second.exited, 1);
  EXPECT_EQ(made, 0);

  world.Destroy(second.gameObject());
  P::SetInPool(got);
  world.RunFrame(1.f / 60);
  got = P::GetFromPool(onMissing);
  EXPECT_EQ(made, 1);
  EXPECT_EQ(got->gameObject().name(), "made");
  P::ForceClearAll();
}

TEST_F(PoolTest, EngineObjectKeysAreComparedByIdentity) {
  using P = PoolWithSO<engine::GameObject, Item>;
  P::ForceClearAll();
  engine::World world;
  engine::GameObject& config = world.CreateGameObject("Config");
  engine::GameObject& twin = world.CreateGameObject("Config");
  P::SetInPool(config, Make("a"));
  EXPECT_EQ(P::GetFromPool(twin, [&] { P::SetInPool(twin, Make("twin")); })->name, "twin");
  EXPECT_EQ(P::GetFromPool(config, {})->name, "a");
  P::ForceClearAll();
}

}  // namespace

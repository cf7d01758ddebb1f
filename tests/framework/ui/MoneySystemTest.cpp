// The money balance: credits, debits and purchasability against the stored "PlayerMoney", and
// damaged stored values (negative, not an integer, beyond the 32-bit range) read as 0 with a
// warning naming the key, without touching other keys.
#include "../levels/FlowTestSupport.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "framework/ui/MoneySystem.h"

#include <climits>

namespace {

using Template::Scripts::Monetization::MoneySystem;

struct MoneySystemTest : flowtest::DataDirFixture {
  engine::World world;
  MoneySystem& Make() { return world.CreateGameObject("System").AddComponent<MoneySystem>(); }
};

TEST_F(MoneySystemTest, OperationsChangeTheBalanceAndTheStoredValueTogether) {
  struct Case {
    int start;
    char op;  // '+' Add, '-' Decrement
    int amount;
    bool result;
    int after;
  };
  const Case cases[] = {
      {10, '+', 0, false, 10},          {10, '+', -5, false, 10},   {10, '+', 22, true, 32},
      {10, '-', 15, false, 10},         {10, '-', 10, true, 0},     {10, '-', -5, true, 15},
      {INT_MAX - 1, '+', 5, true, INT_MAX},  // kept in range rather than wrapping negative
      {10, '-', INT_MIN, true, INT_MAX},
  };
  for (const Case& c : cases) {
    engine::PlayerPrefs::SetInt("PlayerMoney", c.start);
    MoneySystem& money = Make();
    ASSERT_EQ(money.PlayerMoney(), c.start);
    const bool r = c.op == '+' ? money.Add(c.amount) : money.Decrement(c.amount);
    EXPECT_EQ(r, c.result) << c.start << c.op << c.amount;
    EXPECT_EQ(money.PlayerMoney(), c.after) << c.start << c.op << c.amount;
    EXPECT_EQ(engine::PlayerPrefs::GetInt("PlayerMoney"), c.after) << "written at once";
  }
  engine::PlayerPrefs::SetInt("PlayerMoney", 10);
  EXPECT_TRUE(Make().IsPurchasable(10));
  EXPECT_FALSE(Make().IsPurchasable(11));
}

TEST_F(MoneySystemTest, DamagedStoredBalancesReadWithinRangeAndTheFileKeepsTheRest) {
  struct Case {
    const char* prefs;
    int balance;
    int warnings;
  };
  const Case cases[] = {
      {R"({"PlayerMoney": -40, "CurrentScene": 3})", 0, 1},
      {R"({"PlayerMoney": -2147483648, "CurrentScene": 3})", 0, 1},
      {R"({"PlayerMoney": "lots", "CurrentScene": 3})", 0, 1},
      {R"({"PlayerMoney": 12.0, "CurrentScene": 3})", 0, 1},
      {R"({"PlayerMoney": 99999999999, "CurrentScene": 3})", 0, 1},  // dropped by the store, which names it
      {R"({"PlayerMoney": 2147483647, "CurrentScene": 3})", INT_MAX, 0},
  };
  for (const Case& c : cases) {
    engine::PlayerPrefs::Close();
    WritePrefs(c.prefs);
    engine::log::Capture cap;
    MoneySystem& money = Make();
    EXPECT_EQ(money.PlayerMoney(), c.balance) << c.prefs;
    EXPECT_EQ(cap.count(engine::log::Level::Warning, "PlayerMoney"), c.warnings) << c.prefs;
    EXPECT_EQ(engine::PlayerPrefs::GetInt("CurrentScene"), 3) << c.prefs;
    money.Add(1);
    EXPECT_GE(engine::PlayerPrefs::GetInt("PlayerMoney"), 1) << c.prefs << ": the next change stores a sound value";
  }
}

}  // namespace

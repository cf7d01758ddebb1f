// The signal bus: dispatch order, failing subscribers, re-entrant firing, records by value, callbacks
// without a live target, subscribing and removing during a firing, UnSub and Clear.
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "framework/signals/SignalBus.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Template::Scripts::Callback;
using Template::Scripts::Signal::ISignal;
using Template::Scripts::Signal::SignalBus;

struct Hit : ISignal {
  int value = 0;
};
struct Other : ISignal {
  std::string text;
};

// A subscriber with member-function callbacks that journal what they receive.
struct Listener : engine::Object {
  explicit Listener(std::string n, std::vector<std::string>* j) : name(std::move(n)), journal(j) {}
  std::string name;
  std::vector<std::string>* journal;
  void OnHit(Hit h) { journal->push_back(name + ":" + std::to_string(h.value)); }
  void OnOther(Other o) { journal->push_back(name + ":" + o.text); }
};

struct SignalBusTest : ::testing::Test {
  SignalBus bus;
  std::vector<std::string> journal;
  Listener a{"A", &journal}, b{"B", &journal}, c{"C", &journal};
};

TEST_F(SignalBusTest, RunsInSubscriptionOrderAndAFailingSubscriberIsLoggedAndSkipped) {
  engine::log::Capture cap;
  bus.Sub<Hit>(&a, &Listener::OnHit)
      .Sub<Hit>(&b, [this](Hit) {
        journal.push_back("B");
        throw std::runtime_error("subscriber exploded");
      })
      .Sub<Hit>(&c, &Listener::OnHit);
  bus.Fire(Hit{.value = 1}).Fire(Hit{.value = 2});
  EXPECT_EQ(journal, (std::vector<std::string>{"A:1", "B", "C:1", "A:2", "B", "C:2"}));
  EXPECT_EQ(cap.count(engine::log::Level::Error), 2);
  EXPECT_EQ(cap.count(engine::log::Level::Error, "subscriber exploded"), 2);

  // Not every failure is a std::exception.
  cap.clear();
  bus.Sub<Other>(&a, [](Other) { throw 42; });
  bus.Sub<Other>(&b, &Listener::OnOther);
  bus.Fire(Other{.text = "x"});
  EXPECT_EQ(cap.count(engine::log::Level::Error, "unknown exception"), 1);
  EXPECT_EQ(journal.back(), "B:x");
}

TEST_F(SignalBusTest, FiringWithoutSubscribersDoesNothingButMakeTheList) {
  EXPECT_FALSE(bus.HasList<Hit>());
  bus.Fire(Hit{});
  EXPECT_TRUE(bus.HasList<Hit>());
  EXPECT_EQ(bus.SubscriberCount<Hit>(), 0u);
}

TEST_F(SignalBusTest, TheSameCallbackSubscribedTwiceRunsTwiceAndUnSubRemovesTheLatestOne) {
  bus.Sub<Hit>(&a, &Listener::OnHit).Sub<Hit>(&b, &Listener::OnHit).Sub<Hit>(&a, &Listener::OnHit);
  bus.Fire(Hit{.value = 1});
  EXPECT_EQ(journal, (std::vector<std::string>{"A:1", "B:1", "A:1"}));

  journal.clear();
  bus.UnSub<Hit>(&a, &Listener::OnHit);
  bus.Fire(Hit{.value = 2});
  EXPECT_EQ(journal, (std::vector<std::string>{"A:2", "B:2"})) << "the most recent of the two went";

  // Not the same: another target with the same method, another method, another lambda.
  journal.clear();
  auto lambda = [this](Hit) { journal.push_back("lambda"); };
  bus.Sub<Hit>(&c, lambda);
  bus.UnSub<Hit>(&c, &Listener::OnHit);
  bus.UnSub<Hit>(&c, [this](Hit) { journal.push_back("lambda"); });
  bus.UnSub<Other>(&a, &Listener::OnOther);
  bus.Fire(Hit{.value = 3});
  EXPECT_EQ(journal, (std::vector<std::string>{"A:3", "B:3", "lambda"}));

  journal.clear();
  bus.UnSub<Hit>(&c, lambda).UnSub<Hit>(&a, &Listener::OnHit).UnSub<Hit>(&a, &Listener::OnHit);
  bus.Fire(Hit{.value = 4});
  EXPECT_EQ(journal, (std::vector<std::string>{"B:4"})) << "removing an absent callback does nothing";

  // A method bound at compile time is the same callback as the one bound at run time; a closure
  // too large to keep inline works like any other.
  journal.clear();
  bus.Clear();
  const std::string big(40, 'x');
  bus.Sub<&Listener::OnHit>(&a).Sub<Hit>(&b, [this, big](Hit) { journal.push_back(big.substr(0, 3)); });
  bus.Fire(Hit{.value = 5});
  bus.UnSub<Hit>(&a, &Listener::OnHit);
  bus.Fire(Hit{.value = 6});
  EXPECT_EQ(journal, (std::vector<std::string>{"A:5", "xxx", "xxx"}));
}

TEST_F(SignalBusTest, NestedFiringFinishesBeforeTheOuterFiringGoesOn) {
  bus.Sub<Hit>(&a, [this](Hit h) {
    journal.push_back("A:" + std::to_string(h.value));
    if (h.value == 1) bus.Fire(Other{.text = "inner"});
    if (h.value == 1) bus.Fire(Hit{.value = 2});
  });
  bus.Sub<Other>(&b, &Listener::OnOther).Sub<Other>(&c, &Listener::OnOther);
  bus.Sub<Hit>(&c, &Listener::OnHit);
  bus.Fire(Hit{.value = 1});
  EXPECT_EQ(journal, (std::vector<std::string>{"A:1", "B:inner", "C:inner", "A:2", "C:2", "C:1"}));
}

TEST_F(SignalBusTest, EachCallbackGetsItsOwnCopyOfTheRecord) {
  std::vector<int> seen;
  bus.Sub<Hit>(&a, [&](Hit h) {
    seen.push_back(h.value);
    h.value = 99;
  });
  bus.Sub<Hit>(&b, [&](Hit h) { seen.push_back(h.value); });
  Hit sent{.value = 7};
  bus.Fire(sent);
  EXPECT_EQ(seen, (std::vector<int>{7, 7}));
  EXPECT_EQ(sent.value, 7);
}

TEST_F(SignalBusTest, CallbacksWithoutALiveTargetAreSkipped) {
  engine::World world;
  struct Target : engine::Behaviour {};
  Target& doomed = world.CreateGameObject("Doomed").AddComponent<Target>();
  bus.Sub<Hit>(&doomed, [&doomed, this](Hit) { journal.push_back("doomed " + doomed.name()); });
  bus.Sub<Hit>(Callback<Hit>::Unbound([this](Hit) { journal.push_back("unbound"); }));
  bus.Sub<Hit>(Callback<Hit>{});
  bus.Sub<Hit>(&a, &Listener::OnHit);
  bus.Fire(Hit{.value = 1});
  EXPECT_EQ(journal, (std::vector<std::string>{"doomed Doomed", "A:1"}));

  journal.clear();
  world.Destroy(doomed.gameObject());
  world.RunFrame(1.f / 60);
  bus.Fire(Hit{.value = 2});  // calling into the destroyed behaviour would be a use after free
  EXPECT_EQ(journal, (std::vector<std::string>{"A:2"}));
}

TEST_F(SignalBusTest, SubscribingDuringAFiringJoinsAfterTheOutermostFiring) {
  int added = 0;
  bus.Sub<Hit>(&a, [&](Hit h) {
    journal.push_back("A:" + std::to_string(h.value));
    if (added++ == 0) {
      // Enough subscriptions to grow the list's storage while it is walked.
      for (int i = 0; i < 40; ++i) bus.Sub<Hit>(&b, &Listener::OnHit);
      bus.Fire(Hit{.value = 10});
    }
  });
  bus.Sub<Hit>(&c, &Listener::OnHit);
  bus.Fire(Hit{.value = 1});
  EXPECT_EQ(journal, (std::vector<std::string>{"A:1", "A:10", "C:10", "C:1"}))
      << "not in the firing under way, nor in one nested inside it";
  EXPECT_EQ(bus.SubscriberCount<Hit>(), 42u);
  journal.clear();
  bus.Fire(Hit{.value = 2});
  EXPECT_EQ(journal.size(), 42u);
  EXPECT_EQ(journal[1], "C:2");
  EXPECT_EQ(journal[2], "B:2");
}

TEST_F(SignalBusTest, RemovingOrClearingDuringAFiringStopsTheRemainingCallbacks) {
  bus.Sub<Hit>(&a, [this](Hit h) {
    journal.push_back("A");
    if (h.value == 1) bus.UnSub<Hit>(&c, &Listener::OnHit);
    if (h.value == 2) bus.Clear();
  });
  bus.Sub<Hit>(&b, [this](Hit) {
    journal.push_back("B");
    bus.UnSub<Hit>(&b, [this](Hit) { journal.push_back("B"); });  // a different lambda: stays
  });
  bus.Sub<Hit>(&c, &Listener::OnHit);
  bus.Fire(Hit{.value = 1});
  EXPECT_EQ(journal, (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(bus.SubscriberCount<Hit>(), 2u);

  journal.clear();
  bus.Fire(Hit{.value = 2});
  EXPECT_EQ(journal, (std::vector<std::string>{"A"})) << "Clear inside a firing: B does not run";
  bus.Fire(Hit{.value = 3});
  EXPECT_EQ(journal.size(), 1u);
  EXPECT_EQ(bus.SubscriberCount<Hit>(), 0u);
}

TEST_F(SignalBusTest, ClearAndDisposeRemoveEveryType) {
  bus.Sub<Hit>(&a, &Listener::OnHit).Sub<Other>(&a, &Listener::OnOther);
  bus.Clear();
  EXPECT_FALSE(bus.HasList<Hit>());
  bus.Fire(Hit{}).Fire(Other{});
  EXPECT_TRUE(journal.empty());
  bus.Sub<Hit>(&a, &Listener::OnHit);
  bus.Dispose();
  bus.Fire(Hit{});
  EXPECT_TRUE(journal.empty());
}

}  // namespace

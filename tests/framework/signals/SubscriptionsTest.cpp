// The bus's read-only list of what it holds: record type and callback target per subscription, as a
// firing would run them, including subscriptions made or removed during a firing.
#include "engine/core/World.h"
#include "framework/signals/SignalBus.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

namespace {

using Template::Scripts::Callback;
using Template::Scripts::Signal::ISignal;
using Template::Scripts::Signal::SignalBus;

struct Ping : ISignal {};
struct Pong : ISignal {};

struct Alpha : engine::Object {
  void OnPing(Ping) {}
};
struct Beta : engine::Object {};

// (record type, target) pairs as names, in the bus's order.
std::vector<std::pair<std::string, std::string>> Listed(const SignalBus& bus) {
  std::vector<std::pair<std::string, std::string>> out;
  for (const auto& s : bus.Subscriptions())
    out.emplace_back(engine::TypeName(*s.signal), s.target ? s.target->typeName() : "(none)");
  return out;
}

std::string Name(const std::type_info& t) { return engine::TypeName(t); }

TEST(SignalBusSubscriptions, ListsEachSubscriptionWithItsRecordAndTargetInFiringOrder) {
  SignalBus bus;
  EXPECT_TRUE(bus.Subscriptions().empty());
  Alpha a;
  Beta b;
  bus.Sub<&Alpha::OnPing>(&a);
  bus.Sub<Ping>(&b, [](Ping) {});
  bus.Sub<Pong>(&a, [](Pong) {});
  bus.Sub<Ping>(&a, &Alpha::OnPing);  // the same callback twice: listed twice, as it runs twice
  bus.Fire(Pong{});                    // firing lists nothing new
  const auto listed = Listed(bus);
  ASSERT_EQ(listed.size(), 4u);
  std::vector<std::pair<std::string, std::string>> pings, pongs;
  for (const auto& l : listed) (l.first == Name(typeid(Ping)) ? pings : pongs).push_back(l);
  EXPECT_EQ(pings, (std::vector<std::pair<std::string, std::string>>{
                       {Name(typeid(Ping)), Name(typeid(Alpha))},
                       {Name(typeid(Ping)), Name(typeid(Beta))},
                       {Name(typeid(Ping)), Name(typeid(Alpha))}}));
  ASSERT_EQ(pongs.size(), 1u);
  EXPECT_EQ(pongs[0].first, Name(typeid(Pong)));
  EXPECT_EQ(pongs[0].second, Name(typeid(Alpha)));

  bus.UnSub<Ping>(&a, &Alpha::OnPing);
  EXPECT_EQ(bus.SubscriberCount<Ping>(), 2u);
  EXPECT_EQ(Listed(bus).size(), 3u);
  bus.Clear();
  EXPECT_TRUE(bus.Subscriptions().empty());
}

TEST(SignalBusSubscriptions, AgreesWithTheCountWhileAFiringAddsAndRemoves) {
  SignalBus bus;
  Alpha a;
  Beta b;
  std::vector<std::pair<std::string, std::string>> seenInside;
  Callback<Ping> removed(&b, [](Ping) {});
  bus.Sub<Ping>(&a, [&](Ping) {
    bus.Sub<Ping>(&b, [](Ping) {});  // joins when the firing ends, but already counts
    bus.UnSub(removed);              // gone at once
    seenInside = Listed(bus);
  });
  bus.Sub(removed);
  bus.Fire(Ping{});
  EXPECT_EQ(seenInside, (std::vector<std::pair<std::string, std::string>>{{Name(typeid(Ping)), Name(typeid(Alpha))},
                                                                          {Name(typeid(Ping)), Name(typeid(Beta))}}));
  EXPECT_EQ(Listed(bus), seenInside) << "the pending subscription joined in the same place";
  EXPECT_EQ(bus.Subscriptions().size(), bus.SubscriberCount<Ping>());
}

TEST(SignalBusSubscriptions, ADestroyedTargetIsListedWithoutOne) {
  SignalBus bus;
  auto gone = std::make_unique<Alpha>();
  bus.Sub<&Alpha::OnPing>(gone.get());
  bus.Sub<Ping>(Callback<Ping>::Unbound([](Ping) {}));
  engine::World world;
  engine::GameObject& go = world.CreateGameObject("Holder");
  bus.Sub<Pong>(&go, [](Pong) {});
  world.Destroy(go);
  world.RunFrame(1.f / 60);
  gone.reset();
  const auto subs = bus.Subscriptions();
  ASSERT_EQ(subs.size(), 3u);
  for (const auto& s : subs) EXPECT_EQ(s.target, nullptr) << engine::TypeName(*s.signal);
}

}  // namespace

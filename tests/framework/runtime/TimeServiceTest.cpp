// The per-frame tick: the walk's rules for updaters that register or unregister during it, the
// behaviour that ticks with the scaled frame time, and detectors that unregister when they go.
#include "framework/runtime/TimeService.h"

#include "engine/core/Time.h"
#include "engine/core/World.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace Template::Scripts::TimeServices;

namespace {

// Records its ticks into a shared log; runs `onTick` on its first tick.
struct Probe : IUpdater {
  Probe(std::string n, std::vector<std::string>& l) : name(std::move(n)), log(l) {}
  std::string name;
  std::vector<std::string>& log;
  std::function<void()> onTick;
  const float* lastDelta = nullptr;
  void OnUpdate(const float& deltaTime) override {
    log.push_back(name);
    lastDelta = &deltaTime;
    if (auto f = std::exchange(onTick, nullptr)) f();
  }
};

TEST(TimeServiceTest, WalkFollowsTheListAsItChanges) {
  struct Case {
    const char* name;
    // Given the service and probes a, b, c, d (a, b, c registered in that order), what b does on its tick.
    std::function<void(TimeService&, Probe& a, Probe& b, Probe& c, Probe& d)> duringB;
    std::vector<std::string> firstPass, secondPass;
  };
  const Case cases[] = {
      {"nothing", [](TimeService&, Probe&, Probe&, Probe&, Probe&) {}, {"a", "b", "c"}, {"a", "b", "c"}},
      {"registers d: ticked in the same pass",
       [](TimeService& s, Probe&, Probe&, Probe&, Probe& d) { s.Register(d); }, {"a", "b", "c", "d"},
       {"a", "b", "c", "d"}},
      {"unregisters itself: c moves into its place and is skipped",
       [](TimeService& s, Probe&, Probe& b, Probe&, Probe&) { s.UnRegister(b); }, {"a", "b"}, {"a", "c"}},
      {"unregisters a: b moves back, c is skipped",
       [](TimeService& s, Probe& a, Probe&, Probe&, Probe&) { s.UnRegister(a); }, {"a", "b"}, {"b", "c"}},
      {"unregisters c, a later entry: nothing skipped",
       [](TimeService& s, Probe&, Probe&, Probe& c, Probe&) { s.UnRegister(c); }, {"a", "b"}, {"a", "b"}},
      {"registers a again: ticked twice from then on",
       [](TimeService& s, Probe& a, Probe&, Probe&, Probe&) { s.Register(a); }, {"a", "b", "c", "a"},
       {"a", "b", "c", "a"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> log;
    Probe a("a", log), b("b", log), pc("c", log), d("d", log);
    TimeService service;
    service.Register(a);
    service.Register(b);
    service.Register(pc);
    b.onTick = [&] { c.duringB(service, a, b, pc, d); };
    service.UpdateFromMono(0.25f);
    EXPECT_EQ(log, c.firstPass);
    log.clear();
    service.UpdateFromMono(0.25f);
    EXPECT_EQ(log, c.secondPass);
  }
}

TEST(TimeServiceTest, EveryUpdaterOfAPassSeesTheSameValue) {
  std::vector<std::string> log;
  Probe a("a", log), b("b", log);
  TimeService service;
  service.Register(a);
  service.Register(b);
  service.UnRegister(a);
  service.UnRegister(a);  // absent now: nothing happens
  service.Register(a);
  float seen = 0;
  b.onTick = [&] { seen = *b.lastDelta; };
  a.onTick = [&] { EXPECT_EQ(a.lastDelta, b.lastDelta) << "one value, passed by reference to all"; };
  service.UpdateFromMono(0.125f);
  EXPECT_EQ(log, (std::vector<std::string>{"b", "a"}));
  EXPECT_EQ(seen, 0.125f);
}

TEST(TimeServiceTest, BehaviourTicksWithTheScaledFrameTime) {
  engine::World world;
  auto& mono = world.CreateGameObject("Time").AddComponent<TimeServiceMono>();
  std::vector<float> deltas;
  struct Recorder : IUpdater {
    std::vector<float>* out;
    void OnUpdate(const float& dt) override { out->push_back(dt); }
  } recorder;
  recorder.out = &deltas;
  mono.Register(recorder);
  engine::Time::SetTimeScale(0.5f);
  world.RunFrame(0.1f);
  world.RunFrame(0.1f);
  mono.UnRegister(recorder);
  world.RunFrame(0.1f);
  ASSERT_EQ(deltas.size(), 2u);
  EXPECT_FLOAT_EQ(deltas[0], 0.05f);
  EXPECT_FLOAT_EQ(deltas[1], 0.05f);
}

}  // namespace

// The frame passes call only the behaviours whose type overrides the pass's callback: which types
// count for which pass, and that the passes keep the order, the skips and the error rule that
// calling every live behaviour gave.
#include "engine/core/Log.h"
#include "engine/core/World.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

using namespace engine;

namespace {

std::vector<std::string> g_calls;

std::string Name(const Behaviour& b) { return b.gameObject().name(); }

struct Idle : Behaviour {};
struct Updates : Behaviour {
  void Update() override { g_calls.push_back(Name(*this) + ".Update"); }
};
class ProtectedLate : public Behaviour {
 protected:
  void LateUpdate() override { g_calls.push_back(Name(*this) + ".LateUpdate"); }
};
class PrivateFixed : public Behaviour {
  void FixedUpdate() override { g_calls.push_back(Name(*this) + ".FixedUpdate"); }
};
struct InheritsUpdate : Updates {};
struct IdleBelowIdle : Idle {};
struct AllThree final : Behaviour {
  void Update() override { g_calls.push_back(Name(*this) + ".Update"); }
};

constexpr std::uint8_t kFixed = PassBit(FramePass::FixedUpdate);
constexpr std::uint8_t kUpdate = PassBit(FramePass::Update);
constexpr std::uint8_t kLate = PassBit(FramePass::LateUpdate);

static_assert(detail::PassesOf<Idle>() == 0);
static_assert(detail::PassesOf<IdleBelowIdle>() == 0);
static_assert(detail::PassesOf<Updates>() == kUpdate);
static_assert(detail::PassesOf<InheritsUpdate>() == kUpdate, "an override in a base class counts");
static_assert(detail::PassesOf<ProtectedLate>() == kLate);
// A private override cannot be named from outside its class: it counts (and it does override).
static_assert(detail::PassesOf<PrivateFixed>() == kFixed);
// A final class cannot be probed: every pass calls it.
static_assert(detail::PassesOf<AllThree>() == kAllFramePasses);

struct FramePassTest : ::testing::Test {
  World world;
  void SetUp() override { g_calls.clear(); }
  template <typename T>
  T& Add(const std::string& name) {
    return world.CreateGameObject(name).AddComponent<T>();
  }
  std::vector<std::string> Frame() {
    g_calls.clear();
    world.RunFrame(1.f / 50.f);  // one fixed step of 0.02 s
    return std::exchange(g_calls, {});
  }
};

using V = std::vector<std::string>;

TEST_F(FramePassTest, BehavioursMadeInCodeAreMarkedWithTheirTypesPasses) {
  EXPECT_EQ(Add<Idle>("I").framePasses(), 0);
  EXPECT_EQ(Add<InheritsUpdate>("U").framePasses(), kUpdate);
  EXPECT_EQ(Add<AllThree>("A").framePasses(), kAllFramePasses);
}

TEST_F(FramePassTest, EachPassCallsItsBehavioursInEnableOrderAcrossIdleOnes) {
  Add<Updates>("U1");
  Add<Idle>("I1");
  Add<ProtectedLate>("L1");
  Add<PrivateFixed>("F1");
  Add<InheritsUpdate>("U2");
  Add<AllThree>("A");
  Add<Idle>("I2");
  Add<Updates>("U3");
  Frame();  // starts
  EXPECT_EQ(Frame(), (V{"F1.FixedUpdate", "U1.Update", "U2.Update", "A.Update", "U3.Update", "L1.LateUpdate"}));
}

// Runs a hook in its Update; made first, so that it runs before the others.
struct Hook : Behaviour {
  std::function<void()> f = [] {};
  void Update() override { f(); }
};

TEST_F(FramePassTest, ReEnabledGoesLastDisabledAndDestroyedAreSkippedNewOnesWaitForTheirStart) {
  auto& hook = Add<Hook>("H");
  auto& u1 = Add<Updates>("U1");
  Add<Idle>("I");
  auto& u2 = Add<Updates>("U2");
  auto& u3 = Add<Updates>("U3");
  Frame();
  u1.SetEnabled(false);
  u1.SetEnabled(true);  // enabled again: after the others, as its OnEnable now runs last
  EXPECT_EQ(Frame(), (V{"U2.Update", "U3.Update", "U1.Update"}));

  // Inside the pass, before the others: U3 disabled, U2 destroyed (at the end of the frame), and a
  // new Updates made, which first runs in the next frame.
  hook.f = [&] {
    u3.SetEnabled(false);
    world.Destroy(&u2.gameObject());
    Add<Updates>("New");
  };
  EXPECT_EQ(Frame(), (V{"U2.Update", "U1.Update"})) << "U3 disabled mid-pass; New not started; U2 dies at the end";
  hook.f = [] {};
  EXPECT_EQ(Frame(), (V{"U1.Update", "New.Update"}));
}

TEST_F(FramePassTest, AThrowingUpdateIsLoggedAndThePassGoesOn) {
  struct Throws : Behaviour {
    void Update() override { throw std::runtime_error("boom"); }
  };
  log::Capture cap;
  Add<Updates>("U1");
  Add<Throws>("T");
  Add<Updates>("U2");
  Frame();
  EXPECT_EQ(Frame(), (V{"U1.Update", "U2.Update"}));
  EXPECT_EQ(cap.count(log::Level::Error, "/T: "), 2);
}

TEST_F(FramePassTest, ManyEnablesAndDisablesWithoutFramesKeepEachOnceInEnableOrder) {
  std::vector<Updates*> all;
  for (int i = 0; i < 64; ++i) all.push_back(&Add<Updates>("U" + std::to_string(i)));
  for (int round = 0; round < 20; ++round)
    for (Updates* u : all) {
      u->SetEnabled(false);
      u->SetEnabled(true);
    }
  EXPECT_EQ(world.liveBehaviourCount(), 64);
  Frame();
  const V calls = Frame();
  ASSERT_EQ(calls.size(), 64u);
  EXPECT_EQ(calls.front(), "U0.Update");
  EXPECT_EQ(calls.back(), "U63.Update");
}

}  // namespace

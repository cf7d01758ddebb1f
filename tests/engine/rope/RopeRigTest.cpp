// The rope rig (content/scenes/dev/rope-rig.json) run headless: two elastic ropes lift a 100-mass
// stretcher with a ragdoll on it behind a climbing helicopter. Checked frame by frame over the climb:
// the stretcher leaves the ground and follows a few units below the helicopter, each rope's strain
// stays in 1.0–1.6 after the first second, nothing becomes NaN, nothing jumps, and the ragdoll stays
// on the stretcher. With one rope tied to one end only, the ragdoll slides off. The same under time
// scale 0.25 and with 1/3 s frame spikes.
#include "engine/app/App.h"
#include "engine/content/Content.h"
#include "engine/content/Loader.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/rope/ParticleAttachment.h"
#include "engine/rope/Rope.h"
#include "engine/rope/RopeRig.h"
#include "engine/rope/RopeSystem.h"

#include <gtest/gtest.h>
#include <glm/gtx/string_cast.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {
namespace {

bool Finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// What a run saw during the climb.
struct ClimbRecord {
  int frames = 0;
  float liftHeight = 0.f;        // highest stretcher y above its start
  float minBelow = 1e9f, maxBelow = -1e9f;  // helicopter y − stretcher y, after the first second
  float maxSideways = 0.f;       // horizontal distance stretcher – helicopter, after the first second
  float minStrain = 1e9f, maxStrain = -1e9f;  // every rope, after the first second
  float maxSpeed = 0.f;          // stretcher
  float maxSpeedChange = 0.f;    // stretcher, per fixed step of game time
  bool finite = true;
  bool ragdollStayed = true;     // every ragdoll body over the stretcher, all the climb
  std::string ragdollLeft;       // the first body that left, and where
  float ragdollEndY = 0.f, stretcherEndY = 0.f, heliEndY = 0.f;
  std::vector<float> strainAtLift;  // each attached rope's strain in the frame the climb began
  float headsOffConnectors = 0.f;   // largest head–connector distance then
};

class RopeRigTest : public ::testing::Test {
 protected:
  virtual const char* Scene() const { return "scenes/dev/rope-rig.json"; }
  void SetUp() override {
    RegisterEngineTypes();
    physics::RegisterPhysicsTypes();
    rope::RegisterRopeTypes();
    content::ResetContentCaches();
    world = std::make_unique<World>(content::LoadProjectSettings());
    physics::Install(*world);
    rope::Install(*world);
    content::InstallSceneBuilder(*world);
    world->LoadSceneFileNow(Scene());
    rig = Find("/Rig").GetComponent<rope::RopeRig>();
    ASSERT_NE(rig, nullptr);
    stretcher = Find("/Stretcher").GetComponent<Rigidbody>();
    heli = &Find("/Helicopter").transform();
    ragdoll = Find("/Ragdoll").GetComponentsInChildren<Rigidbody>();
    ASSERT_EQ(ragdoll.size(), 11u);
  }
  GameObject& Find(const char* path) {
    GameObject* go = world->activeScene().FindByPath(path);
    if (!go) throw std::runtime_error(std::string("no object ") + path);
    return *go;
  }

  // Runs until the climb is over; `frameTime(i)` gives frame i's length.
  ClimbRecord Run(const std::function<float(int)>& frameTime) {
    ClimbRecord r;
    const float startY = stretcher->transform().position().y;
    Vector3 lastVelocity = stretcher->velocity();
    double lastFixed = world->time().fixedTime;
    for (int i = 0; i < 20000 && rig->phase() != rope::RopeRig::Phase::Done; ++i) {
      world->RunFrame(frameTime(i));
      if (rig->phase() != rope::RopeRig::Phase::Climbing && rig->phase() != rope::RopeRig::Phase::Done) continue;
      if (r.frames++ == 0)
        for (size_t k = 0; k < rig->attachedCount(); ++k) {
          r.strainAtLift.push_back(rig->Strain(k));
          r.headsOffConnectors = std::max(
              r.headsOffConnectors, glm::length(rig->heads[k]->position() - rig->connectors[k]->position()));
        }
      const Vector3 s = stretcher->transform().position();
      const Vector3 h = heli->position();
      const Vector3 v = stretcher->velocity();
      r.finite = r.finite && Finite(s) && Finite(v);
      for (size_t k = 0; k < rig->ropes.size(); ++k)
        for (const Vector3& p : rig->ropes[k]->particlePositions()) r.finite = r.finite && Finite(p);
      r.liftHeight = std::max(r.liftHeight, s.y - startY);
      r.maxSpeed = std::max(r.maxSpeed, glm::length(v));
      const double steps = (world->time().fixedTime - lastFixed) / world->time().fixedDeltaTime;
      if (steps > 0.5) {
        const float dv = glm::length(v - lastVelocity) / static_cast<float>(steps);
        r.maxSpeedChange = std::max(r.maxSpeedChange, dv);
        lastVelocity = v;
        lastFixed = world->time().fixedTime;
      }
      if (rig->climbTime() > 1.f) {
        r.minBelow = std::min(r.minBelow, h.y - s.y);
        r.maxBelow = std::max(r.maxBelow, h.y - s.y);
        r.maxSideways = std::max(r.maxSideways, glm::length(Vector2(h.x - s.x, h.z - s.z)));
        for (size_t k = 0; k < rig->attachedCount(); ++k) {
          r.minStrain = std::min(r.minStrain, rig->Strain(k));
          r.maxStrain = std::max(r.maxStrain, rig->Strain(k));
        }
      }
      for (Rigidbody* b : ragdoll) {
        const Vector3 local = stretcher->transform().InverseTransformPoint(b->worldCenterOfMass());
        // The torso lies on the deck (0.8 × 2.2, top at y = 0.1); a limb may hang over the side.
        const std::string& name = b->gameObject().name();
        const bool torso = name == "Pelvis" || name == "Spine" || name == "Head";
        const bool over = torso ? std::abs(local.x) < 0.45f && std::abs(local.z) < 1.15f && local.y > 0.f && local.y < 0.7f
                                : std::abs(local.x) < 1.2f && std::abs(local.z) < 1.7f && local.y > -0.9f && local.y < 1.2f;
        if (!over && r.ragdollStayed) {
          r.ragdollStayed = false;
          r.ragdollLeft = b->gameObject().name() + " at " + glm::to_string(local) + " after " +
                          std::to_string(rig->climbTime()) + " s";
        }
      }
    }
    r.ragdollEndY = Find("/Ragdoll/Pelvis").transform().position().y;
    r.stretcherEndY = stretcher->transform().position().y;
    r.heliEndY = heli->position().y;
    return r;
  }

  void ExpectHeldClimb(const ClimbRecord& r) {
    EXPECT_EQ(rig->phase(), rope::RopeRig::Phase::Done);
    EXPECT_TRUE(r.finite);
    EXPECT_GT(r.liftHeight, 80.f) << "the stretcher left the ground and climbed";
    EXPECT_GT(r.minBelow, 6.f) << "follows below the helicopter";
    EXPECT_LT(r.maxBelow, 11.f);
    EXPECT_LT(r.maxSideways, 1.f);
    EXPECT_GE(r.minStrain, 1.0f);
    EXPECT_LE(r.maxStrain, 1.6f);
    EXPECT_LT(r.maxSpeed, 14.f) << "no velocity spike";
    EXPECT_LT(r.maxSpeedChange, 0.75f) << "no velocity jump within a fixed step (37.5 units/s²)";
    EXPECT_TRUE(r.ragdollStayed) << r.ragdollLeft;
    std::printf("climb: lift %.1f, below %.2f..%.2f, sideways %.2f, strain %.3f..%.3f, speed ≤ %.2f, Δv/step ≤ %.3f\n",
                r.liftHeight, r.minBelow, r.maxBelow, r.maxSideways, r.minStrain, r.maxStrain, r.maxSpeed,
                r.maxSpeedChange);
  }

  std::unique_ptr<World> world;
  rope::RopeRig* rig = nullptr;
  Rigidbody* stretcher = nullptr;
  Transform* heli = nullptr;
  std::vector<Rigidbody*> ragdoll;
};

TEST_F(RopeRigTest, TwoRopesLiftTheStretcherAndTheRagdollStaysOnIt) {
  log::Capture cap;
  ClimbRecord r = Run([](int) { return 1.f / 60.f; });
  ExpectHeldClimb(r);
  // The attach phase did what the game does: heads on the connectors, ropes tightened to a strain
  // of 1.3 (and not much beyond: a frame's shortening).
  ASSERT_EQ(r.strainAtLift.size(), 2u);
  for (float s : r.strainAtLift) {
    EXPECT_GE(s, 1.3f);
    EXPECT_LT(s, 1.36f);
  }
  EXPECT_LT(r.headsOffConnectors, 1e-3f);
  EXPECT_EQ(cap.count(log::Level::Warning), 0);
  EXPECT_EQ(cap.count(log::Level::Error), 0);
  EXPECT_GE(cap.count(log::Level::Info, "rope rig: t="), 12) << "a report per second";
}

// Frame times that do not match the fixed step, match it exactly, spike to 1/3 s, or are scaled.
struct Timing {
  const char* name;
  float timeScale;
  float (*frame)(int);
};
class RopeRigTiming : public RopeRigTest, public ::testing::WithParamInterface<Timing> {};

TEST_P(RopeRigTiming, HoldsTheSameWay) {
  rig->report = false;
  Time::SetTimeScale(GetParam().timeScale);
  ClimbRecord r = Run(GetParam().frame);
  Time::SetTimeScale(1.f);
  ExpectHeldClimb(r);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RopeRigTiming,
    ::testing::Values(Timing{"QuarterTimeScale", 0.25f, [](int) { return 1.f / 60.f; }},
                      Timing{"OneThirdSecondSpikes", 1.f, [](int i) { return i % 40 == 39 ? 1.f / 3.f : 1.f / 60.f; }},
                      Timing{"FramesOfOneFixedStep", 1.f, [](int) { return 0.02f; }},
                      Timing{"ThirtyPerSecond", 1.f, [](int) { return 1.f / 30.f; }},
                      Timing{"Uneven", 1.f, [](int i) { return (i % 3 == 0 ? 0.7f : 1.15f) / 60.f; }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RopeRigTest, WithOneRopeAtOneEndTheRagdollSlidesOff) {
  // Only rope A is tied to the stretcher (at one end); rope B's head is let go and it dangles.
  rig->connectors.resize(1);
  Find("/RopeB/Bottom").GetComponent<ParticleAttachment>()->SetEnabled(false);
  ClimbRecord r = Run([](int) { return 1.f / 60.f; });
  EXPECT_TRUE(r.finite);
  EXPECT_GT(r.liftHeight, 50.f) << "the stretcher still goes up, hanging from one end";
  EXPECT_FALSE(r.ragdollStayed);
  EXPECT_LT(r.ragdollEndY, r.stretcherEndY - 20.f) << "the ragdoll fell; " << r.ragdollLeft;
}

// The four-rope rig (each rope 32 particles once tightened) holds the same way.
class FourRopeRigTest : public RopeRigTest {
 protected:
  const char* Scene() const override { return "scenes/dev/rope-rig-4.json"; }
};

TEST_F(FourRopeRigTest, FourRopesLiftTheStretcherAndTheRagdollStaysOnIt) {
  rig->report = false;
  ClimbRecord r = Run([](int) { return 1.f / 60.f; });
  ExpectHeldClimb(r);
  ASSERT_EQ(r.strainAtLift.size(), 4u);
  for (size_t k = 0; k < 4; ++k) EXPECT_NEAR(static_cast<float>(rig->ropes[k]->particleCount()), 32.f, 1.f);
}

}  // namespace
}  // namespace engine

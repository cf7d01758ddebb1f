#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/render/Animator.h"
#include "engine/render/Render.h"
#include "tests/engine/render/RenderTestUtil.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

constexpr float kDt = 1.f / 60.f;

class AnimatorTest : public ::testing::Test {
 protected:
  AnimatorTest() {
    render::Install(world);
    heli = &GameObject::Create("Heli");
    rotor = &GameObject::Create("Rotor", &heli->transform()).transform();
    animator = &heli->AddComponent<Animator>();
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) world.RunFrame(kDt);
  }

  World world;
  GameObject* heli = nullptr;
  Transform* rotor = nullptr;
  Animator* animator = nullptr;
};

TEST_F(AnimatorTest, SpinTurnsTheRotorByScaledTimeTimesSpeed) {
  animator->AddClip(SpinClip{"./Rotor", {0, 1, 0}, 720});
  struct Case {
    float speed, timeScale;
    int frames;
  };
  const Case cases[] = {{1, 1, 7}, {0, 1, 10}, {0.05f, 1, 9}, {1, 0.5f, 5}, {-1, 1, 3}, {1, 0, 4}};
  float expected = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "speed " << c.speed << ", time scale " << c.timeScale);
    animator->SetSpeed(c.speed);
    Time::SetTimeScale(c.timeScale);
    Frames(c.frames);
    expected += 720.f * kDt * c.timeScale * c.speed * static_cast<float>(c.frames);
    EXPECT_ROT_NEAR(rotor->localRotation(), math::AngleAxis(expected, {0, 1, 0}), 0.01f);
  }
  Time::SetTimeScale(1);
  // Over many frames the angle stays exact (it wraps, it does not drift).
  animator->SetSpeed(1);
  Frames(600);
  expected += 720.f * kDt * 600;
  EXPECT_ROT_NEAR(rotor->localRotation(), math::AngleAxis(expected, {0, 1, 0}), 0.01f);
  EXPECT_GE(animator->spinAngle(0), 0.f);
  EXPECT_LT(animator->spinAngle(0), 360.f);
}

TEST_F(AnimatorTest, SpinTurnsAboutTheTargetsOwnAxisFromItsRestPose) {
  const Quaternion tilt = math::Euler(0, 0, 10);
  rotor->SetLocalRotation(tilt);
  animator->AddClip(SpinClip{"./Rotor", {0, 1, 0}, 90});
  Frames(30);  // half a second: 45°
  EXPECT_ROT_NEAR(rotor->localRotation(), tilt * math::AngleAxis(45, {0, 1, 0}), 0.01f);
  EXPECT_VEC_NEAR(rotor->up(), tilt * Vector3(0, 1, 0), 1e-5f);  // the shaft stays put
}

TEST_F(AnimatorTest, OnlyEnabledAnimatorsOnActiveObjectsAdvance) {
  animator->AddClip(SpinClip{"Rotor", {0, 1, 0}, 60});
  Frames(6);  // 6°
  animator->SetEnabled(false);
  Frames(6);
  EXPECT_ROT_NEAR(rotor->localRotation(), math::AngleAxis(6, {0, 1, 0}), 0.01f);
  animator->SetEnabled(true);
  heli->SetActive(false);
  Frames(6);
  heli->SetActive(true);
  EXPECT_ROT_NEAR(rotor->localRotation(), math::AngleAxis(6, {0, 1, 0}), 0.01f);
  Frames(6);  // resumes where it stopped
  EXPECT_ROT_NEAR(rotor->localRotation(), math::AngleAxis(12, {0, 1, 0}), 0.01f);

  world.Destroy(*heli);
  Frames(2);  // a destroyed animator leaves the system
  EXPECT_EQ(world.GetSubsystem<render::AnimatorSystem>()->count(), 0u);
}

TEST_F(AnimatorTest, BlendSetsThePoseByTheClampedParameter) {
  Transform& stick = GameObject::Create("Stick", &heli->transform()).transform();
  animator->AddClip(BlendClip{"Blend", "./Stick", {Vector3(0, 0, 0), Vector3(0, 0, -30), Vector3(1, 1, 1)},
                              {Vector3(0, 1, 2), Vector3(20, 0, 30), Vector3(2, 2, 2)}});
  EXPECT_EQ(animator->GetFloat("Blend"), 0.f);  // absent parameters read as 0
  struct Case {
    float parameter, weight;
  };
  const Case cases[] = {{0, 0}, {0.25f, 0.25f}, {1, 1}, {-3, 0}, {7, 1}, {0.5f, 0.5f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "Blend = " << c.parameter);
    animator->SetFloat("Blend", c.parameter);
    Frames(1);
    float w = c.weight;
    EXPECT_VEC_NEAR(stick.localPosition(), Vector3(0, w, 2 * w), 1e-5f);
    EXPECT_ROT_NEAR(stick.localRotation(), math::Euler(20 * w, 0, -30 + 60 * w), 0.01f);
    EXPECT_VEC_NEAR(stick.localScale(), Vector3(1 + w), 1e-5f);
  }
  animator->SetSpeed(0);  // parameter-driven, not time-driven
  animator->SetFloat("Blend", 1);
  Frames(1);
  EXPECT_VEC_NEAR(stick.localScale(), Vector3(2), 1e-5f);
}

TEST_F(AnimatorTest, BlendPartsGivenOnOneSideBlendWithTheRestPose) {
  Transform& stick = GameObject::Create("Stick", &heli->transform()).transform();
  stick.SetLocalPosition({5, 0, 0});
  stick.SetLocalScale({3, 3, 3});
  animator->AddClip(BlendClip{"Lift", "Stick", {}, {Vector3(5, 4, 0), std::nullopt, std::nullopt}});
  animator->SetFloat("Lift", 0.5f);
  Frames(3);  // the same every frame: no creeping towards the target
  EXPECT_VEC_NEAR(stick.localPosition(), Vector3(5, 2, 0), 1e-5f);
  EXPECT_VEC_NEAR(stick.localScale(), Vector3(3), 0);  // not animated
}

TEST_F(AnimatorTest, TargetPaths) {
  GameObject& arm = GameObject::Create("Arm", &heli->transform());
  Transform& hand = GameObject::Create("Hand", &arm.transform()).transform();
  Animator& onHand = hand.gameObject().AddComponent<Animator>();
  onHand.AddClip(SpinClip{"../../Rotor", {1, 0, 0}, 60});
  onHand.AddClip(SpinClip{"", {0, 0, 1}, 60});
  animator->AddClip(SpinClip{"/Heli/Arm", {0, 1, 0}, 60});
  animator->AddClip(SpinClip{"./Arm/Hand/Nothing", {0, 1, 0}, 60});
  log::Capture cap;
  Frames(3);
  EXPECT_ROT_NEAR(rotor->localRotation(), math::AngleAxis(3, {1, 0, 0}), 0.01f);
  EXPECT_ROT_NEAR(hand.localRotation(), math::AngleAxis(3, {0, 0, 1}), 0.01f);
  EXPECT_ROT_NEAR(arm.transform().localRotation(), math::AngleAxis(3, {0, 1, 0}), 0.01f);
  EXPECT_EQ(cap.count(log::Level::Warning, "no object at \"./Arm/Hand/Nothing\""), 1);  // once, not per frame

  // A target that appears later is found then.
  GameObject::Create("Nothing", &hand);
  Frames(1);
  EXPECT_ROT_NEAR(hand.Find("Nothing")->localRotation(), math::AngleAxis(1, {0, 1, 0}), 0.01f);
}

TEST(AnimatorSystem, InstallAfterAnimatorsExistAndTwice) {
  World world;
  GameObject& go = GameObject::Create("Spinner");
  Animator* a = nullptr;
  {
    log::Capture cap;
    a = &go.AddComponent<Animator>();
    world.RunFrame(kDt);  // without the system nothing advances
  }
  a->AddClip(SpinClip{"", {0, 1, 0}, 60});
  world.RunFrame(kDt);
  EXPECT_ROT_NEAR(go.transform().localRotation(), math::Identity(), 1e-4f);
  render::Install(world);
  render::Install(world);
  world.RunFrame(kDt);
  EXPECT_ROT_NEAR(go.transform().localRotation(), math::AngleAxis(1, {0, 1, 0}), 0.01f);
  EXPECT_EQ(world.GetSubsystem<render::AnimatorSystem>()->count(), 1u);
}

}  // namespace
}  // namespace engine

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Sequence.h"
#include "engine/tween/TransformTweens.h"
#include "engine/tween/Tweens.h"
#include "engine/tween/TweenSystem.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace engine {
namespace {

constexpr float kDt = 0.1f;
constexpr float kTol = 1e-4f;

class TweenTest : public ::testing::Test {
 protected:
  TweenTest() {
    tween::Install(world);
    a = &GameObject::Create("A");
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) world.RunFrame(kDt);
  }
  Transform& ta() { return a->transform(); }

  World world;
  GameObject* a = nullptr;
};

TEST(EaseTest, EveryCurveStartsAtZeroAndEndsAtOneExactly) {
  for (int i = 0; i < kEaseCount; ++i) {
    const auto e = static_cast<Ease>(i);
    SCOPED_TRACE(std::string(tween::EaseName(e)));
    EXPECT_EQ(tween::Evaluate(e, 0.f), 0.f);
    EXPECT_EQ(tween::Evaluate(e, 1.f), 1.f);
    EXPECT_EQ(tween::Evaluate(e, -0.5f), 0.f);
    EXPECT_EQ(tween::Evaluate(e, 2.f), 1.f);
    // Close to the ends the curve is close to them too (no jump at the pinned ends).
    EXPECT_NEAR(tween::Evaluate(e, 1e-6f), 0.f, 2e-3f);
    EXPECT_NEAR(tween::Evaluate(e, 1.f - 1e-6f), 1.f, 2e-3f);
    EXPECT_EQ(tween::EaseFromName(tween::EaseName(e)), e);
  }
  struct Mid {
    Ease ease;
    float half;
  };
  for (const Mid m : {Mid{Ease::Linear, 0.5f}, Mid{Ease::InQuad, 0.25f}, Mid{Ease::OutQuad, 0.75f},
                      Mid{Ease::InCubic, 0.125f}, Mid{Ease::InOutSine, 0.5f}, Mid{Ease::OutBounce, 0.765625f}})
    EXPECT_NEAR(tween::Evaluate(m.ease, 0.5f), m.half, 1e-5f) << tween::EaseName(m.ease);
  EXPECT_LT(tween::Evaluate(Ease::InBack, 0.2f), 0.f);  // back curves overshoot
}

TEST_F(TweenTest, MovesWithOutQuadWhenNoEaseIsSet) {
  tween::Move(ta(), {10, 0, 0}, 1.f);
  Frames(5);
  EXPECT_NEAR(ta().position().x, 7.5f, kTol);
  Frames(5);
  EXPECT_NEAR(ta().position().x, 10.f, kTol);
}

TEST_F(TweenTest, RotationTakesTheShortWayOrTheFullWay) {
  struct Case {
    RotateMode mode;
    float halfway;
  };
  for (const Case c : {Case{RotateMode::Shortest, 0.f}, Case{RotateMode::Full, 180.f}}) {
    ta().SetEulerAngles({0, 350, 0});
    tween::Rotate(ta(), {0, 10, 0}, 1.f, c.mode).SetEase(Ease::Linear);
    Frames(5);
    EXPECT_NEAR(math::DeltaAngle(ta().eulerAngles().y, c.halfway), 0.f, 1e-2f);
    Frames(5);
    EXPECT_NEAR(math::DeltaAngle(ta().eulerAngles().y, 10.f), 0.f, 1e-2f);
  }
  // The local form turns the local rotation.
  auto& child = GameObject::Create("Child", &ta());
  ta().SetEulerAngles({0, 90, 0});
  child.transform().SetLocalEulerAngles({0, 20, 0});
  tween::RotateLocal(child.transform(), {0, 340, 0}, 1.f).SetEase(Ease::Linear);
  Frames(5);
  EXPECT_NEAR(child.transform().localEulerAngles().y, 0.f, 1e-2f);
}

TEST_F(TweenTest, KillWithoutCompletingStopsWhereItIsAndNothingFollows) {
  int completions = 0;
  Tween t = tween::MoveLocal(ta(), {10, 0, 0}, 1.f).SetEase(Ease::Linear).OnComplete(*a, [&] { ++completions; });
  Frames(3);
  t.Kill();
  EXPECT_FALSE(t.IsActive());
  const float stopped = ta().localPosition().x;
  EXPECT_NEAR(stopped, 3.f, kTol);
  // Every later operation on the killed tween does nothing.
  t.SetEase(Ease::InBack).SetLoops(3).SetDelay(1).OnComplete(*a, [&] { completions += 10; });
  t.Complete();
  t.Kill(true);
  Frames(12);
  EXPECT_EQ(ta().localPosition().x, stopped);
  EXPECT_EQ(completions, 0);
  // An empty handle is a killed one.
  Tween none;
  none.Kill();
  none.Complete();
  EXPECT_FALSE(none.IsActive());
}

TEST_F(TweenTest, CompletesOnceWhicheverWayItEnds) {
  struct Case {
    const char* name;
    int endAfterFrames;  // −1: let it run out
    bool byComplete;
  };
  for (const Case c : {Case{"runs out", -1, false}, Case{"Complete()", 2, true}, Case{"Kill(true)", 2, false}}) {
    SCOPED_TRACE(c.name);
    ta().SetLocalScale(Vector3(1.f));
    int completions = 0;
    Tween t = tween::Scale(ta(), 3.f, 1.f).OnComplete(*a, [&] { ++completions; });
    if (c.endAfterFrames >= 0) {
      Frames(c.endAfterFrames);
      c.byComplete ? t.Complete() : t.Kill(true);
      EXPECT_NEAR(ta().localScale().x, 3.f, kTol);  // at once
      EXPECT_EQ(completions, 1);
    }
    Frames(12);
    t.Complete();
    t.Kill(true);
    Frames(2);
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(t.IsActive());
    EXPECT_NEAR(ta().localScale().x, 3.f, kTol);
  }
}

TEST_F(TweenTest, DestroyedTargetEndsSilentlyAndDeadOwnerSkipsTheCallback) {
  auto& b = GameObject::Create("B");
  auto& owner = GameObject::Create("Owner");
  int completions = 0;
  int setterCalls = 0;
  Tween onB = tween::Move(b.transform(), {5, 0, 0}, 1.f).OnComplete(*a, [&] { ++completions; });
  Transform* bt = &b.transform();
  Tween value = tween::To(
      Ref<Object>(bt), [bt] { return bt->position().y; },
      [bt, &setterCalls](float y) {
        ++setterCalls;
        bt->SetPosition({0, y, 0});
      },
      2.f, 1.f);
  Tween ownerGone = tween::MoveLocal(ta(), {1, 0, 0}, 0.5f).OnComplete(owner, [&] { completions += 100; });
  Frames(2);
  Destroy(b);
  Destroy(owner);
  Frames(1);  // destroyed at the end of this frame
  const int callsBefore = setterCalls;
  Frames(12);
  EXPECT_FALSE(onB.IsActive());
  EXPECT_FALSE(value.IsActive());
  EXPECT_EQ(setterCalls, callsBefore);
  EXPECT_EQ(completions, 0);
  // The tween with the dead owner still played to its end.
  EXPECT_NEAR(ta().localPosition().x, 1.f, kTol);
  EXPECT_FALSE(ownerGone.IsActive());
}

TEST_F(TweenTest, TimeScaleZeroStopsScaledTweensOnly) {
  auto& b = GameObject::Create("B");
  tween::MoveLocal(ta(), {10, 0, 0}, 1.f).SetEase(Ease::Linear);
  tween::MoveLocal(b.transform(), {10, 0, 0}, 1.f).SetEase(Ease::Linear).SetUnscaledTime();
  Time::SetTimeScale(0.f);
  Frames(5);
  EXPECT_EQ(ta().localPosition().x, 0.f);
  EXPECT_NEAR(b.transform().localPosition().x, 5.f, kTol);
  Time::SetTimeScale(0.5f);
  Frames(2);
  EXPECT_NEAR(ta().localPosition().x, 1.f, kTol);
  EXPECT_NEAR(b.transform().localPosition().x, 7.f, kTol);
}

TEST_F(TweenTest, LoopsRestartOrYoyo) {
  struct Case {
    LoopType type;
    int loops;
    int frames;
    float x;
    bool active;
  };
  const Case cases[] = {
      {LoopType::Restart, 2, 13, 3.f, true},  {LoopType::Restart, 2, 20, 10.f, false},
      {LoopType::Yoyo, 2, 13, 7.f, true},     {LoopType::Yoyo, 2, 20, 0.f, false},
      {LoopType::Yoyo, 3, 31, 10.f, false},   {LoopType::Yoyo, -1, 114, 6.f, true},
      {LoopType::Restart, -1, 104, 4.f, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "loops " << c.loops << " frames " << c.frames);
    ta().SetLocalPosition(Vector3(0.f));
    Tween t = tween::MoveLocal(ta(), {10, 0, 0}, 1.f).SetEase(Ease::Linear).SetLoops(c.loops, c.type);
    Frames(c.frames);
    EXPECT_NEAR(ta().localPosition().x, c.x, 1e-3f);
    EXPECT_EQ(t.IsActive(), c.active);
    t.Kill();
  }
}

TEST_F(TweenTest, DelayRelativeAndSnapping) {
  ta().SetLocalPosition({1, 0, 0});
  tween::MoveLocal(ta(), {4, 0, 0}, 1.f).SetEase(Ease::Linear).SetDelay(0.5f).SetRelative();
  Frames(2);
  ta().SetLocalPosition({2, 0, 0});  // moved during the delay: the tween starts from here
  Frames(8);
  EXPECT_NEAR(ta().localPosition().x, 4.f, kTol);  // 2 + 4 × 0.5
  Frames(5);
  EXPECT_NEAR(ta().localPosition().x, 6.f, kTol);

  float value = 0;
  tween::Float(a, 0.f, 10.f, 1.f, [&](float v) { value = v; }).SetEase(Ease::Linear).SetSnapping();
  Frames(3);
  EXPECT_EQ(value, 3.f);
  world.RunFrame(0.04f);
  EXPECT_EQ(value, 3.f);  // 3.4 snaps to 3
}

TEST_F(TweenTest, GenericToCoversTheValueKinds) {
  Vector2 size{100, 50};
  Color color{1, 0, 0, 1};
  Vector3 v{0.f};
  tween::To(a, [&] { return size; }, [&](const Vector2& s) { size = s; }, Vector2(150, 75), 1.f).SetEase(Ease::Linear);
  tween::To(a, [&] { return color; }, [&](const Color& c) { color = c; }, Color(0, 0, 1, 0.2f), 1.f)
      .SetEase(Ease::Linear);
  tween::To(a, [&] { return v; }, [&](const Vector3& x) { v = x; }, Vector3(2, 4, 6), 1.f).SetEase(Ease::Linear);
  Frames(5);
  EXPECT_NEAR(size.x, 125.f, kTol);
  EXPECT_NEAR(size.y, 62.5f, kTol);
  EXPECT_NEAR(color.r, 0.5f, kTol);
  EXPECT_NEAR(color.a, 0.6f, kTol);
  EXPECT_NEAR(v.z, 3.f, kTol);
}

TEST_F(TweenTest, AStaleHandleNeverReachesTheTweenThatReusedItsSlot) {
  Tween first = tween::MoveLocal(ta(), {1, 0, 0}, 0.1f);
  Frames(2);  // over; its slot is free
  EXPECT_FALSE(first.IsActive());
  Tween second = tween::MoveLocal(ta(), {5, 0, 0}, 1.f);
  first.Kill();
  first.SetLoops(-1);
  EXPECT_TRUE(second.IsActive());
  Frames(10);
  EXPECT_FALSE(second.IsActive());
  EXPECT_NEAR(ta().localPosition().x, 5.f, kTol);
}

TEST_F(TweenTest, ACompletionCallbackCanStartTheNextTweenAndAThrowingOneIsLogged) {
  log::Capture capture;
  tween::MoveLocal(ta(), {1, 0, 0}, 0.2f).OnComplete(*a, [this] {
    tween::MoveLocal(ta(), {1, 2, 0}, 0.2f).SetEase(Ease::Linear);
    throw std::runtime_error("boom");
  });
  Frames(2);
  EXPECT_EQ(capture.count(log::Level::Error, "/A: Tween.OnComplete: boom"), 1);
  Frames(1);
  EXPECT_NEAR(ta().localPosition().y, 1.f, kTol);  // the new tween began in the next frame
  Frames(1);
  EXPECT_NEAR(ta().localPosition().y, 2.f, kTol);
}

TEST_F(TweenTest, KillByTargetStopsItsTweensOnly) {
  auto& b = GameObject::Create("B");
  Tween onA = tween::MoveLocal(ta(), {1, 0, 0}, 1.f);
  Tween onB = tween::MoveLocal(b.transform(), {1, 0, 0}, 1.f);
  EXPECT_EQ(tween::Kill(ta()), 1);
  EXPECT_FALSE(onA.IsActive());
  EXPECT_TRUE(onB.IsActive());
}

TEST_F(TweenTest, SequencePlaysAppendedJoinedAndInsertedTweensAndCallbacks) {
  auto& b = GameObject::Create("B");
  auto& c = GameObject::Create("C");
  std::vector<float> calls;
  int completions = 0, childCompletions = 0;
  Sequence s = tween::NewSequence();
  s.Append(tween::MoveLocal(ta(), {10, 0, 0}, 1.f).SetEase(Ease::Linear).OnComplete(*a, [&] { ++childCompletions; }))
      .Join(tween::MoveLocal(b.transform(), {0, 10, 0}, 0.5f).SetEase(Ease::Linear))
      .AppendInterval(0.5f)
      .AppendCallback(*a, [&] { calls.push_back(static_cast<float>(Time::time())); })
      .Insert(0.2f, tween::MoveLocal(c.transform(), {0, 0, 10}, 1.f).SetEase(Ease::Linear))
      .Append(tween::Scale(ta(), 2.f, 0.5f).SetEase(Ease::Linear));
  s.OnComplete(*a, [&] { ++completions; });
  EXPECT_EQ(tween::TweenSystem::Find(world)->runningCount(), 1);  // the children play inside it
  Frames(5);
  EXPECT_NEAR(ta().localPosition().x, 5.f, kTol);
  EXPECT_NEAR(b.transform().localPosition().y, 10.f, kTol);
  EXPECT_NEAR(c.transform().localPosition().z, 3.f, kTol);
  EXPECT_EQ(ta().localScale().x, 1.f);  // not yet reached: appended at 1.5 s
  Frames(10);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_NEAR(calls[0], 1.5f, 1e-3f);
  EXPECT_EQ(childCompletions, 1);
  EXPECT_TRUE(s.IsActive());
  Frames(5);
  EXPECT_NEAR(ta().localScale().x, 2.f, kTol);
  EXPECT_NEAR(c.transform().localPosition().z, 10.f, kTol);
  EXPECT_FALSE(s.IsActive());
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(calls.size(), 1u);
}

TEST_F(TweenTest, SequenceLoopsKillAndRefusals) {
  int calls = 0;
  Tween child = tween::MoveLocal(ta(), {10, 0, 0}, 1.f).SetEase(Ease::Linear);
  Sequence s = tween::NewSequence();
  s.Append(child).AppendCallback(*a, [&] { ++calls; });
  s.SetLoops(3, LoopType::Restart);
  child.Kill();  // the sequence holds it: its own handle does nothing
  Frames(15);
  EXPECT_NEAR(ta().localPosition().x, 5.f, 1e-3f);  // half-way through the second play
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(child.IsActive());
  // Nothing can join a sequence that has started, nor a tween that has.
  auto& b = GameObject::Create("B");
  Tween late = tween::MoveLocal(b.transform(), {1, 0, 0}, 0.5f);
  s.Append(late);
  Frames(10);
  EXPECT_NEAR(b.transform().localPosition().x, 1.f, kTol);  // played on its own
  EXPECT_EQ(calls, 2);
  s.Kill();
  EXPECT_FALSE(s.IsActive());
  EXPECT_FALSE(child.IsActive());
  const float stopped = ta().localPosition().x;
  Frames(10);
  EXPECT_EQ(ta().localPosition().x, stopped);
  EXPECT_EQ(calls, 2);
}

TEST_F(TweenTest, SequenceCompleteRunsWhatIsLeftAndDeadChildrenDropOut) {
  auto& b = GameObject::Create("B");
  int calls = 0;
  Sequence s = tween::NewSequence();
  s.Append(tween::MoveLocal(b.transform(), {1, 0, 0}, 1.f))
      .Append(tween::MoveLocal(ta(), {3, 0, 0}, 1.f))
      .AppendCallback(nullptr, [&] { ++calls; });
  Frames(2);
  Destroy(b);
  Frames(1);
  EXPECT_TRUE(s.IsActive());
  s.Complete();
  EXPECT_NEAR(ta().localPosition().x, 3.f, kTol);
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(s.IsActive());
}

TEST_F(TweenTest, NestedSequencesAndAYoyoSequencePlayBack) {
  auto& b = GameObject::Create("B");
  Sequence inner = tween::NewSequence();
  inner.Append(tween::MoveLocal(b.transform(), {0, 4, 0}, 1.f).SetEase(Ease::Linear));
  Sequence outer = tween::NewSequence();
  outer.Append(tween::MoveLocal(ta(), {2, 0, 0}, 1.f).SetEase(Ease::Linear)).Append(inner);
  outer.SetLoops(2, LoopType::Yoyo);
  Frames(15);
  EXPECT_NEAR(ta().localPosition().x, 2.f, kTol);
  EXPECT_NEAR(b.transform().localPosition().y, 2.f, kTol);
  Frames(10);  // 2.5 s: half-way back through the inner sequence
  EXPECT_NEAR(b.transform().localPosition().y, 2.f, 1e-3f);
  Frames(16);
  EXPECT_NEAR(ta().localPosition().x, 0.f, 1e-3f);
  EXPECT_NEAR(b.transform().localPosition().y, 0.f, 1e-3f);
  EXPECT_FALSE(outer.IsActive());
  EXPECT_FALSE(inner.IsActive());
}

}  // namespace
}  // namespace engine

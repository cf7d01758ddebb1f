// The interface shortcuts: each moves its value from where it is to the end over the duration,
// and a tween whose element is destroyed ends silently.
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/tween/TweenSystem.h"
#include "engine/tween/UiTweens.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

struct UiTweens : ::testing::Test {
  UiTweens() { tween::Install(world); }
  void Run(float seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 60.f + 0.5f); ++i) world.RunFrame(1.f / 60.f);
  }
  World world;
};

TEST_F(UiTweens, EveryShortcutReachesItsEndThroughTheMiddle) {
  GameObject& go = world.CreateGameObject("Panel");
  auto& rt = go.AddComponent<ui::RectTransform>();
  auto& img = go.AddComponent<ui::Image>();
  auto& group = go.AddComponent<ui::CanvasGroup>();
  tween::AnchorPos(rt, {100, 50}, 1.f).SetEase(Ease::Linear);
  tween::SizeDelta(rt, {300, 300}, 1.f).SetEase(Ease::Linear);
  tween::ColorTo(img, Color(0, 0, 1, 1), 1.f).SetEase(Ease::Linear);
  tween::Fade(group, 0.f, 1.f).SetEase(Ease::Linear);
  Run(0.5f);
  EXPECT_NEAR(rt.anchoredPosition().x, 50.f, 1.f);
  EXPECT_NEAR(rt.sizeDelta().x, 200.f, 2.f);
  EXPECT_NEAR(img.color().r, 0.5f, 0.02f);
  EXPECT_NEAR(group.alpha(), 0.5f, 0.02f);
  Run(0.6f);
  EXPECT_EQ(rt.anchoredPosition(), Vector2(100, 50));
  EXPECT_EQ(rt.sizeDelta(), Vector2(300, 300));
  EXPECT_EQ(img.color(), Color(0, 0, 1, 1));
  EXPECT_EQ(group.alpha(), 0.f);
}

TEST_F(UiTweens, FadeKeepsTheColourAndADestroyedElementEndsTheTween) {
  GameObject& go = world.CreateGameObject("Label");
  auto& img = go.AddComponent<ui::Image>();
  img.SetColor({1, 0.5f, 0.25f, 1});
  Tween t = tween::Fade(img, 0.f, 1.f);
  Run(0.5f);
  EXPECT_EQ(img.color().g, 0.5f);
  EXPECT_LT(img.color().a, 1.f);
  world.Destroy(go);
  Run(0.6f);
  EXPECT_FALSE(t.IsActive());
}

}  // namespace
}  // namespace engine

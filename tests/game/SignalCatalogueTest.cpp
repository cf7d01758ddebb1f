// The twelve signal records travel the bus by value, and CameraPositionId reads and writes by name.
#include "engine/content/FieldTable.h"
#include "engine/content/Json.h"
#include "engine/core/World.h"
#include "framework/samples/signals/InputSignalData.h"
#include "framework/signals/SignalBus.h"
#include "framework/ui/ClickTutoralUi.h"
#include "framework/ui/FinishLevelHandler.h"
#include "framework/ui/StartMenu.h"
#include "game/camera/CameraPositionId.h"
#include "game/camera/OnSetCameraPosition.h"
#include "game/camera/OnStartSlowMo.h"
#include "game/tutorial/ShowHoldTutorial.h"
#include "game/ui/OnClickFlyButton.h"
#include "game/ui/OnSetTimer.h"
#include "game/ui/OnShowFlyButton.h"
#include "game/ui/OnShowStartButton.h"

#include <gtest/gtest.h>

namespace {

using Template::Scripts::Signal::SignalBus;
using Template::Scripts::Signal::SignalType;

template <typename T>
struct CatalogueTest : ::testing::Test {};

using Records = ::testing::Types<
    Project::Scripts::OnClickFlyButton, Project::Scripts::OnShowFlyButton, Project::Scripts::Ui::OnShowStartButton,
    Project::Scripts::Ui::OnSetTimer, Project::Scripts::Tutorial::ShowHoldTutorial,
    Project::Scripts::Cam::OnSetCameraPosition, Project::Scripts::Cam::OnStartSlowMo,
    Template::Scripts::UI::WinLose::FinishLevelHandler::FinishSignal,
    Template::Scripts::UI::Tutorial::ClickTutoralUi::ClickTutorialSignal,
    Template::Scripts::UI::Tutorial::ClickTutoralUi::ClickTutorialAnchorPositionSignal,
    Template::Scripts::UI::StartMenu::StartMenu::OnStartLevel, Template::Samples::Signals::InputSignalData>;
TYPED_TEST_SUITE(CatalogueTest, Records);

TYPED_TEST(CatalogueTest, IsAValueRecordThatEverySubscriberReceivesOncePerFiring) {
  static_assert(SignalType<TypeParam>);
  static_assert(std::is_nothrow_move_constructible_v<TypeParam> && std::is_default_constructible_v<TypeParam>);
  struct Owner : engine::Object {} owner;
  SignalBus bus;
  int calls = 0;
  bus.template Sub<TypeParam>(&owner, [&](TypeParam) { ++calls; });
  bus.template Sub<TypeParam>(&owner, [&](TypeParam) { ++calls; });
  bus.Fire(TypeParam{}).Fire(TypeParam{});
  EXPECT_EQ(calls, 4) << "a record without fields is a pure event: each firing runs every subscriber";
}

TEST(SignalCatalogue, FinishSignalIsCopiedIntoEachCallback) {
  using FinishSignal = Template::Scripts::UI::WinLose::FinishLevelHandler::FinishSignal;
  struct Owner : engine::Object {} owner;
  SignalBus bus;
  std::vector<FinishSignal> seen;
  bus.Sub<FinishSignal>(&owner, [&](FinishSignal s) {
    seen.push_back(s);
    s.IsWin = false;
    s.AmountOfPoints = 0;
  });
  bus.Sub<FinishSignal>(&owner, [&](FinishSignal s) { seen.push_back(s); });
  bus.Fire(FinishSignal{.IsWin = true, .AmountOfPoints = 22, .ShowPoints = true});
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_TRUE(seen[1].IsWin);
  EXPECT_EQ(seen[1].AmountOfPoints, 22);
}

TEST(SignalCatalogue, CameraPositionIdHasItsValuesAndContentNames) {
  using Project::Scripts::Cam::CameraPositionId;
  using Codec = engine::content::Codec<CameraPositionId>;
  const std::pair<CameraPositionId, const char*> cases[] = {
      {CameraPositionId::Start, "Start"}, {CameraPositionId::Connect, "Connect"}, {CameraPositionId::Attach, "Attach"}};
  int expected = 0;
  for (auto [id, name] : cases) {
    EXPECT_EQ(static_cast<std::int32_t>(id), expected++);
    EXPECT_EQ(Codec::Write(id), name);
  }

  // The record's target is a reference: copies name the same transform and read empty once it is gone.
  engine::World world;
  engine::GameObject& falling = world.CreateGameObject("Falling");
  Project::Scripts::Cam::OnSetCameraPosition command{
      .FollowCharacter = true, .Target = &falling.transform(), .PositionID = CameraPositionId::Start};
  auto copy = command;
  EXPECT_EQ(copy.Target.get(), &falling.transform());
  world.Destroy(falling);
  world.RunFrame(1.f / 60);
  EXPECT_FALSE(copy.Target);
}

}  // namespace

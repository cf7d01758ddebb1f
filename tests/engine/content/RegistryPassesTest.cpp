// A behaviour made by the registry's factory (as content makes them) is marked with the frame
// passes of its type, as one made by AddComponent<T> is.
#include "engine/content/Registry.h"
#include "engine/core/World.h"

#include <gtest/gtest.h>

namespace {

struct RegIdle : engine::Behaviour {};
struct RegLate : engine::Behaviour {
  int calls = 0;

 protected:
  void LateUpdate() override { ++calls; }
};

TEST(RegistryPasses, TheFactoryMarksBehavioursWithTheirTypesPasses) {
  auto& r = engine::content::ComponentRegistry::Instance();
  const auto& idle = r.Register<RegIdle>("passes::RegIdle");
  const auto& late = r.Register<RegLate>("passes::RegLate");
  engine::World world;
  engine::GameObject& go = world.CreateGameObject("G");
  auto& i = static_cast<RegIdle&>(go.AddComponent(idle.makeComponent()));
  auto& l = static_cast<RegLate&>(go.AddComponent(late.makeComponent()));
  EXPECT_EQ(i.framePasses(), 0);
  EXPECT_EQ(l.framePasses(), engine::PassBit(engine::FramePass::LateUpdate));
  world.RunFrame(1.f / 60);
  world.RunFrame(1.f / 60);
  EXPECT_EQ(l.calls, 2);
}

}  // namespace

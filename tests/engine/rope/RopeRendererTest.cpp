// The rope's tube in a world whose frames are not drawn: left as it was by the frames, brought up
// to date when it is asked for, the same as a drawn world builds it.
#include "engine/render/Mesh.h"
#include "engine/rope/RopeRenderer.h"
#include "tests/engine/rope/RopeTestSupport.h"

namespace engine::testing {
namespace {

class RopeRendererTest : public RopeWorldTest {
 protected:
  RopeRenderer& MakeDrawnRope() {
    Rope& rope = MakeRope("Rope", RopeSpec{.start = {-2, 4, 0}, .end = {2, 4, 0}});
    return rope.gameObject().AddComponent<RopeRenderer>();
  }
};

TEST_F(RopeRendererTest, AnUndrawnWorldBuildsTheTubeOnlyWhenAsked) {
  world.SetFramesDrawn(false);
  RopeRenderer& r = MakeDrawnRope();
  world.RunFrame(kDt);
  const Bounds before = r.ownMesh()->bounds();
  ASSERT_GT(r.ownMesh()->vertexCount(), 0) << "built when it woke";
  for (int i = 0; i < 30; ++i) world.RunFrame(kDt);  // the free rope falls
  EXPECT_EQ(r.ownMesh()->bounds().center, before.center) << "frames left the tube as it was";
  const Bounds asked = r.tube().bounds();
  EXPECT_LT(asked.center.y, before.center.y - 0.5f) << "asked for, the tube follows the particles";

  // What it built is what a rebuild now builds, and the next undrawn frame leaves it again.
  const std::vector<Vector3> lazy = r.tube().vertices();
  r.RebuildTube();
  EXPECT_EQ(r.tube().vertices(), lazy);
  world.RunFrame(kDt);
  EXPECT_EQ(r.ownMesh()->vertices(), lazy);
}

}  // namespace
}  // namespace engine::testing

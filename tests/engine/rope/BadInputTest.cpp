// Bad input: ropes that cannot have two particles, attachments without a target, rope or body,
// values out of range, non-finite targets and states. Each is reported once, naming the object; the
// simulation goes on and no NaN reaches a particle or a transform.
#include "tests/engine/rope/RopeTestSupport.h"

#include "engine/content/Json.h"

#include <cmath>
#include <limits>

namespace engine::testing {
namespace {

using BadInputTest = RopeWorldTest;

struct UnbuildableCase {
  const char* name;
  Vector3 start, end;
  float resolution;
  const char* says;
};

class UnbuildableRope : public RopeWorldTest, public ::testing::WithParamInterface<UnbuildableCase> {};

TEST_P(UnbuildableRope, IsReportedAndLeftOutWhileTheRestSimulates) {
  const UnbuildableCase c = GetParam();
  log::Capture cap;
  world.BeginBatch();
  GameObject& go = Make(c.name);
  Rope& rope = go.AddComponent<Rope>();
  rope.SetStart(c.start);
  rope.SetEnd(c.end);
  rope.SetResolution(c.resolution);
  world.EndBatch();
  Rope& good = MakeRope("Good");
  auto& cursor = go.AddComponent<RopeCursor>();
  Attach(rope, ParticleGroup::Last(), &Make("Hook").transform());
  Step(20);
  cursor.ChangeLength(3.f);
  Step(5);

  EXPECT_GE(cap.count(log::Level::Error, std::string("/") + c.name + ": Rope: fewer than two particles"), 1);
  EXPECT_GE(cap.count(log::Level::Error, c.says), 1);
  EXPECT_FALSE(rope.isValid());
  EXPECT_EQ(rope.particleCount(), 0);
  EXPECT_EQ(rope.restLength(), 0.f);
  EXPECT_EQ(rope.strain(), 1.f);
  EXPECT_TRUE(good.isValid());
  EXPECT_LT(good.particlePositions().back().y, -0.5f) << "the good rope fell meanwhile";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UnbuildableRope,
    ::testing::Values(UnbuildableCase{"Point", Vector3(1.f, 2.f, 3.f), Vector3(1.f, 2.f, 3.f), 0.25f, "0 apart"},
                      UnbuildableCase{"Tiny", Vector3(0.f), Vector3(0.f, 0.005f, 0.f), 0.25f, "0.005 apart"}),
    [](const auto& info) { return std::string(info.param.name); });

// Content values the solver cannot use never reach the rope: the field refuses them as the loader
// reads them (a content error), and the rope keeps what it had.
TEST_F(BadInputTest, ContentValuesTheSolverCannotUseAreRefusedAtTheField) {
  struct Ctx : content::ReadContext {
    Object* Resolve(const content::Json&, const content::RefTarget&) override { return nullptr; }
    void Raise(const content::Json&, bool, std::string_view m) const override { throw std::runtime_error(std::string(m)); }
  } ctx;
  struct Case {
    const char* field;
    content::Json value;
    const char* says;
  };
  const Case cases[] = {
      {"resolution", 0.0, "expected a number from 0.001 to 100, got 0.0"},
      {"resolution", -1.0, "expected a number from 0.001 to 100, got -1.0"},
      {"resolution", 1e-6, "expected a number from 0.001 to 100"},
      {"resolution", content::Json(std::nanf("")), "expected a number"},
      {"mass", 0.0, "expected a number above 0 and at most 1e+06, got 0.0"},
      {"mass", 1e308, "expected a number above 0 and at most 1e+06"},
      {"end", content::Json::array({1e6, 0, 0}), "expected a number from -10000 to 10000"},
  };
  Rope& rope = MakeRope("Rope");
  const float resolution = rope.resolution();
  const float mass = rope.mass();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.field) + " " + c.value.dump());
    try {
      Rope::Fields().Find(c.field)->Read(rope, c.value, ctx);
      ADD_FAILURE() << "taken";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
    }
  }
  EXPECT_EQ(rope.resolution(), resolution);
  EXPECT_EQ(rope.mass(), mass);
}

TEST_F(BadInputTest, AttachmentsWithoutTargetRopeOrBodySayOnceAndHoldNothing) {
  log::Capture cap;
  Rope& rope = MakeRope("Rope");
  GameObject& holder = Make("Holder", Vector3(0.f), &rope.transform());
  auto& noTarget = holder.AddComponent<ParticleAttachment>();  // finds the rope above it
  noTarget.SetParticleGroup(ParticleGroup::First());
  GameObject& loose = Make("Loose");
  auto& noRope = loose.AddComponent<ParticleAttachment>();
  noRope.SetTarget(&loose.transform());
  GameObject& plain = Make("Plain", Vector3(0.f, 8.f, 0.f));  // no rigid body
  auto& noBody = Attach(rope, ParticleGroup::Last(), &plain.transform(), AttachmentType::Dynamic);
  Step(30);

  EXPECT_EQ(cap.count(log::Level::Warning, "/Rope/Holder: ParticleAttachment: no target"), 1);
  EXPECT_EQ(cap.count(log::Level::Warning, "/Loose: ParticleAttachment: no rope"), 1);
  EXPECT_EQ(cap.count(log::Level::Warning, "/Rope: ParticleAttachment: dynamic, but its target /Plain has no"), 1);
  EXPECT_EQ(noRope.particleIndex(), -1);
  EXPECT_EQ(noBody.pulledBody(), nullptr);
  // The first particle is held by nothing: the rope hangs from its last one, at Plain.
  EXPECT_VEC_NEAR(rope.particlePositions().back(), Vector3(0.f, 0.f, 0.f), 1e-4f) << "bound where it was";
  EXPECT_LT(rope.particlePosition(0).y, 7.f) << "falling";

  // Giving it a target later makes it hold again (and it may warn again if it loses it).
  GameObject& hook = Make("Hook", Vector3(0.f, 5.f, 0.f));
  noTarget.SetTarget(&hook.transform());
  Step();
  hook.transform().SetPosition(Vector3(1.f, 5.f, 0.f));
  Step();
  EXPECT_TRUE(noTarget.isBound());
  world.Destroy(hook);
  Step(2);
  EXPECT_EQ(cap.count(log::Level::Warning, "/Rope/Holder: ParticleAttachment: no target"), 2);
}

TEST_F(BadInputTest, RopeFieldsOutOfRangeAreRefusedNamingTheRope) {
  Rope& rope = MakeRope("Rope");
  log::Capture cap;
  rope.SetMass(-1.f);
  rope.SetMass(0.f);
  rope.SetResolution(std::nanf(""));
  rope.SetStretchCompliance(-1.f);
  rope.SetStretchDamping(-5.f);
  rope.SetDamping(-0.1f);
  rope.SetThickness(-1.f);
  EXPECT_EQ(cap.count(log::Level::Warning, "/Rope: Rope:"), 7);
  EXPECT_EQ(rope.mass(), 1.f);
  EXPECT_EQ(rope.resolution(), 0.25f);
  EXPECT_GE(rope.stretchCompliance(), 0.f);
  Step(10);
  EXPECT_TRUE(rope.chain().finite());
}

// A target that goes non-finite holds nothing while it is so; a rope whose state is broken (here
// written in directly) is reported once and laid out again; the body it holds never gets a NaN.
TEST_F(BadInputTest, NonFiniteTargetsAndStatesNeverReachParticlesOrTransforms) {
  log::Capture cap;
  RopeSpec spec;
  spec.start = Vector3(0.f, 10.f, 0.f);
  spec.end = Vector3(0.f, 4.f, 0.f);
  Rope& rope = MakeRope("Rope", spec);
  GameObject& hook = Make("Hook", Vector3(0.f, 10.f, 0.f));
  Rigidbody& load = Body("Load", Vector3(0.f, 3.75f, 0.f), 20.f, false, Vector3(0.5f));
  Attach(rope, ParticleGroup::First(), &hook.transform());
  Attach(rope, ParticleGroup::Last(), &load.transform(), AttachmentType::Dynamic);
  Step(20);

  const float nan = std::numeric_limits<float>::quiet_NaN();
  hook.transform().SetPosition(Vector3(nan, 10.f, 0.f));
  Step(5);
  EXPECT_TRUE(rope.chain().finite());
  EXPECT_TRUE(Finite(load.transform().position()));
  hook.transform().SetPosition(Vector3(0.f, 10.f, 0.f));
  Step(20);

  rope.chain().x[5] = Vector3(nan);
  rope.chain().v[7] = Vector3(INFINITY, 0.f, 0.f);
  Step();
  rope.chain().x[3] = Vector3(nan);
  Step(50);
  EXPECT_EQ(cap.count(log::Level::Error, "/Rope: Rope: the simulated shape became non-finite"), 1) << "once";
  EXPECT_TRUE(rope.chain().finite());
  EXPECT_TRUE(Finite(load.transform().position()));
  EXPECT_TRUE(Finite(load.velocity()));
  EXPECT_FALSE(load.isFrozenByError());
  EXPECT_VEC_NEAR(rope.particlePosition(0), Vector3(0.f, 10.f, 0.f), 1e-4f) << "held again";
}

}  // namespace
}  // namespace engine::testing

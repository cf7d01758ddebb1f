// How exactly the rope's pull reaches a physics body: a light load on a stiff rope hangs with the
// stretch its compliance gives at every substep count, and stays still; an undamped pendulum keeps
// its amplitude and swings with the period of an ideal one.
#include "tests/engine/rope/RopeTestSupport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace engine::testing {
namespace {

class CouplingTest : public RopeWorldTest {
 protected:
  // A rope from a fixed hook down to a body's centre (so the pull makes no torque), and the body.
  struct Hang {
    Rope* rope;
    Rigidbody* load;
  };
  Hang MakeHang(const Vector3& hook, const Vector3& bottom, float loadMass, const RopeSpec& spec) {
    RopeSpec s = spec;
    s.start = hook;
    s.end = bottom;
    Rope& rope = MakeRope("Rope", s);
    GameObject& top = Make("Hook", hook);
    Rigidbody& load = Body("Load", bottom, loadMass, false, Vector3(0.5f));
    Attach(rope, ParticleGroup::First(), &top.transform());
    Attach(rope, ParticleGroup::Last(), &load.transform(), AttachmentType::Dynamic);
    return {&rope, &load};
  }
};

// Compliance 1e-6 under a 10 mass: the rope stretches by about 1e-4 of its length, so a pull that
// reaches the body late or spread differently from the rope's own substeps shows at once as a
// wrong stretch and a jittering load.
class StiffRopeLightLoad : public CouplingTest, public ::testing::WithParamInterface<int> {};

TEST_P(StiffRopeLightLoad, StretchesAsItsComplianceSaysAndHoldsTheLoadStill) {
  constexpr float kStep = 0.04f, kCompliance = 1e-6f, kLoad = 10.f;
  world.time().fixedDeltaTime = kStep;
  ropes().SetSubsteps(GetParam());
  RopeSpec spec;
  spec.compliance = kCompliance;
  Hang h = MakeHang(Vector3(0.f, 8.f, 0.f), Vector3(0.f, 2.f, 0.f), kLoad, spec);
  Step(100, kStep);  // 4 s to settle

  // Segment k from the bottom carries the load and the k interior particles above it.
  const int particles = h.rope->particleCount();
  const float particleMass = spec.mass / static_cast<float>(particles);
  const float tension = (kLoad + 0.5f * particleMass * static_cast<float>(particles - 2)) * 9.81f;
  const double expected = static_cast<double>(kCompliance) * tension;
  double stretchSum = 0.0, fastest = 0.0, lowest = 1e9, highest = -1e9;
  constexpr int kFrames = 50;
  for (int i = 0; i < kFrames; ++i) {
    Step(1, kStep);
    stretchSum += static_cast<double>(h.rope->CalculateLength()) / h.rope->restLength() - 1.0;
    fastest = std::max(fastest, static_cast<double>(glm::length(h.load->velocity())));
    const double y = h.load->worldCenterOfMass().y;
    lowest = std::min(lowest, y);
    highest = std::max(highest, y);
  }
  const double stretch = stretchSum / kFrames;
  std::printf("substeps %d: stretch %.4e, expected %.4e, error %+.3f%%, speed <= %.2e, y range %.2e\n", GetParam(),
              stretch, expected, 100.0 * (stretch / expected - 1.0), fastest, highest - lowest);
  EXPECT_NEAR(stretch, expected, 0.01 * expected);
  // Still: the height stays within a fiftieth of the stretch, and the speed is rounding (a position
  // step of one float ulp over a substep reads as about 1e-4 units per second).
  EXPECT_LT(fastest, 1e-3);
  EXPECT_LT(highest - lowest, 0.02 * expected * h.rope->restLength());
  EXPECT_NEAR(h.load->worldCenterOfMass().x, 0.f, 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(Substeps, StiffRopeLightLoad, ::testing::Values(8, 16, 24, 32));

// A 10 mass on a 6-unit rope of 0.01 mass, released 0.1 rad from the vertical, with no damping of any
// kind: the swing keeps its amplitude and has the period 2π√(L/g) of an ideal pendulum (the finite
// amplitude lengthens it by θ²/16 ≈ 0.06%).
TEST_F(CouplingTest, UndampedPendulumKeepsItsAmplitudeAndItsPeriod) {
  constexpr float kLength = 6.f, kAngle = 0.1f;
  RopeSpec spec;
  spec.mass = 0.01f;
  spec.compliance = 1e-6f;
  spec.damping = 0.f;
  const Vector3 hook(0.f, 10.f, 0.f);
  const Vector3 bottom = hook + kLength * Vector3(std::sin(kAngle), -std::cos(kAngle), 0.f);
  Hang h = MakeHang(hook, bottom, 10.f, spec);
  h.rope->SetStretchDamping(0.f);
  h.load->SetAngularDrag(0.f);

  // Turning points of the swing: the peaks of x, refined by a parabola through three samples.
  std::vector<double> peakTime, peakX;
  double x0 = 0, x1 = 0, x2 = 0;
  for (int i = 0; i < 1300; ++i) {  // 26 s: five periods
    Step();
    x0 = x1;
    x1 = x2;
    x2 = h.load->worldCenterOfMass().x;
    if (i >= 2 && x1 > x0 && x1 >= x2 && x1 > 0.0) {
      const double curve = x0 - 2 * x1 + x2;
      const double shift = curve != 0.0 ? 0.5 * (x0 - x2) / curve : 0.0;
      peakTime.push_back((i - 1 + shift) * kDt);
      peakX.push_back(x1 - 0.25 * (x0 - x2) * shift);
    }
  }
  ASSERT_GE(peakTime.size(), 4u);
  const double g = 9.81;
  const double ideal = 2.0 * 3.14159265358979 * std::sqrt(kLength / g);
  for (size_t k = 1; k < peakTime.size(); ++k) {
    const double period = peakTime[k] - peakTime[k - 1];
    const double kept = peakX[k] / peakX[k - 1];
    std::printf("period %zu: %.4f s (ideal %.4f, %+.3f%%), amplitude kept %.4f%%\n", k, period, ideal,
                100.0 * (period / ideal - 1.0), 100.0 * kept);
    EXPECT_NEAR(period, ideal, 0.005 * ideal) << "period " << k;
    EXPECT_GE(kept, 0.99) << "period " << k;
  }
  EXPECT_TRUE(h.rope->chain().finite());
}

}  // namespace
}  // namespace engine::testing

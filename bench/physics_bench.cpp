// The rigid-body side of the rope rig and the Bullet soft-body rope peer.
//
// BM_RigRigidBodies: one fixed step of the rig's rigid bodies — a kinematic helicopter swinging up
// and down, the 100-mass stretcher hanging from it on two loose joints (standing in for the ropes), the
// 11-body ragdoll template lying on the stretcher, a static ground. Its cost is set against the
// whole rig's budget: 50 simulated seconds per wall second leave 0.4 ms per fixed step of 0.02 s.
//
// BM_BulletSoftRope: one step of Bullet's soft-body rope of 32 particles under a 100-mass load
// (bench/BulletSoftRopePeer.h); the strain it hovers at is printed after the run.
#include "BenchRatio.h"
#include "BulletSoftRopePeer.h"
#include "engine/app/App.h"
#include "engine/content/Content.h"
#include "engine/content/Loader.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Joint.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <filesystem>
#include <vector>

namespace {

constexpr float kStep = 0.02f;
constexpr float kPi = 3.14159265f;

struct Rig {
  engine::World world;
  engine::Rigidbody* heli = nullptr;
  engine::Rigidbody* stretcher = nullptr;
  engine::GameObject* ragdoll = nullptr;
  float t = 0.f;

  Rig(int substeps, int iterations) {
    engine::physics::Install(world);
    engine::physics::PhysicsWorld::Of(world).SetSubsteps(substeps);
    engine::physics::PhysicsWorld::Of(world).SetSolverIterations(iterations);
    auto& ground = world.CreateGameObject("Ground");
    ground.transform().SetPosition({0, -0.5f, 0});
    ground.AddComponent<engine::BoxCollider>().SetSize({60, 1, 60});

    auto& h = world.CreateGameObject("Helicopter");
    h.transform().SetPosition({0, 7, 0});
    h.AddComponent<engine::BoxCollider>().SetSize({2, 1, 4});
    heli = &h.AddComponent<engine::Rigidbody>();
    heli->SetIsKinematic(true);

    auto& s = world.CreateGameObject("Stretcher");
    s.transform().SetPosition({0, 4, 0});
    s.AddComponent<engine::BoxCollider>().SetSize({1.2f, 0.2f, 2.4f});
    stretcher = &s.AddComponent<engine::Rigidbody>();
    stretcher->SetMass(100);
    stretcher->SetDrag(1);
    stretcher->SetAngularDrag(2);
    // Two loose joints high above the stretcher's ends, as two ropes would hold it.
    for (float z : {-1.f, 1.f}) {
      auto& hang = s.AddComponent<engine::CharacterJoint>();
      hang.SetConnectedBody(heli);
      hang.SetAnchor({0, 1.5f, z});
      hang.SetAxis({0, 1, 0});
      hang.SetSwingAxis({1, 0, 0});
      hang.SetLowTwistLimit(-10);
      hang.SetHighTwistLimit(10);
      hang.SetSwing1Limit(30);
      hang.SetSwing2Limit(30);
    }

    ragdoll = &engine::content::InstantiateTemplate("templates/dev/Ragdoll.json");
    ragdoll->transform().SetPosition({0, 4.1f, -0.2f});
    for (int i = 0; i < 50; ++i) world.RunFrame(kStep);
  }

  // The helicopter swings 6 units up and down every 6 s and drifts sideways.
  void Step() {
    t += kStep;
    heli->MovePosition({1.5f * std::sin(2 * kPi * t / 9), 7 + 3 * std::sin(2 * kPi * t / 6), 0});
    world.RunFrame(kStep);
  }
};

// Arguments: Bullet substeps per fixed step, solver iterations.
void BM_RigRigidBodies(benchmark::State& state) {
  Rig rig(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  for (auto _ : state) rig.Step();
  state.counters["sim_s_per_wall_s"] = benchmark::Counter(static_cast<double>(state.iterations()) * kStep,
                                                          benchmark::Counter::kIsRate);
  float lowest = 1e9f;
  for (auto* b : rig.ragdoll->GetComponentsInChildren<engine::Rigidbody>())
    lowest = std::min(lowest, b->transform().position().y - rig.stretcher->transform().position().y);
  state.counters["ragdoll_above_stretcher"] = lowest;
}
BENCHMARK(BM_RigRigidBodies)->Args({2, 20})->Args({1, 20})->Args({2, 10})->Args({1, 10})->Unit(benchmark::kMicrosecond);

float g_softStrain = 0.f;

void BM_BulletSoftRope(benchmark::State& state) {
  bench::SoftRopePeer peer(static_cast<int>(state.range(0)));
  for (int i = 0; i < 500; ++i) peer.Step(kStep);  // settle to hover
  for (auto _ : state) peer.Step(kStep);
  // Hover strain: the mean over two more seconds (the load bobs on the stretchy rope).
  double sum = 0;
  for (int i = 0; i < 100; ++i) {
    peer.Step(kStep);
    sum += peer.strain();
  }
  g_softStrain = static_cast<float>(sum / 100);
  state.counters["strain"] = g_softStrain;
}
BENCHMARK(BM_BulletSoftRope)->Arg(32)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  engine::log::setLevel(engine::log::Level::Error);
  engine::RegisterEngineTypes();
  engine::content::SetContentRoot(std::filesystem::path(HELI_SOURCE_DIR) / "content");
  bench::InitializeRepeatedInterleaved(argc, argv);
  bench::CollectingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  for (const auto& entry : reporter.ns) {
    const std::string& name = entry.first;
    const double ms = reporter.MedianOf(name, false) * 1e-6;  // median of the repetitions
    if (name.rfind("BM_RigRigidBodies/", 0) != 0 || ms <= 0) continue;
    std::printf("rig rigid bodies, substeps/iterations %s%s: %.3f ms per fixed step = %.0f simulated s per wall s; "
                "share of the rig's budget (0.4 ms per step for 50 simulated s per wall s): %.0f%%\n",
                name.c_str() + 18, name == "BM_RigRigidBodies/2/10" ? " (the game's, content/project.json)" : "", ms, kStep / (ms * 1e-3),
                100.0 * ms / 0.4);
  }
  if (const double soft = reporter.MedianOf("BM_BulletSoftRope/32", false); soft > 0)
    std::printf("bullet soft-body rope, 32 particles, 100-mass load: %.3f ms per step, mean strain at hover %.2f\n",
                soft * 1e-6, g_softStrain);
  benchmark::Shutdown();
  return 0;
}

// The rope package's speed, in one run:
//
// BM_RopeRigFourRopes: the rope rig with four ropes of 32 particles and the 11-body ragdoll
// (content/scenes/dev/rope-rig-4.json), one 0.02 s frame (one fixed step: ropes, bodies, the rig's
// behaviour) per iteration, from the moment the stretcher is tied on through the climb. Reported as
// simulated seconds per wall second (target ≥ 50) and milliseconds per fixed step.
//
// BM_OurRope32 / BM_BulletSoftRope32: one step of a 32-particle rope, 8 units long, rope mass 1,
// hanging from a fixed point with a 100-mass box on its end — ours (inside a world with the physics
// layer, the box a Bullet rigid body) against Bullet's soft-body rope (bench/BulletSoftRopePeer.h).
// Both hover first; the cost per step and the strain (current ÷ rest length) they hover at are
// printed after the run.
//
// BM_SolverChain / BM_PlainXpbdLoop: the solver alone (engine::rope::Step) on a taut 64-particle
// chain of equal particles pinned at the top, hanging, 8 substeps, against a plain loop doing the
// same direct XPBD solve on the same chain (predict, one tridiagonal solve of every stretch row,
// correct) with none of the solver's extras (tension only, stretch damping, sideways stiffness,
// anchors). Both warm up by the same 200 steps; the solver settles there to one pass a substep.
// Printed as ns per particle-substep, medians of interleaved repetitions, and their ratio (target
// <= 1.5).
#include "BenchRatio.h"
#include "BulletSoftRopePeer.h"
#include "engine/app/App.h"
#include "engine/content/Content.h"
#include "engine/content/Loader.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/rope/ParticleAttachment.h"
#include "engine/rope/Rope.h"
#include "engine/rope/RopeRig.h"
#include "engine/rope/RopeSolver.h"
#include "engine/rope/RopeSystem.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace {

constexpr float kStep = 0.02f;

struct Results {
  double rigSimPerWall = 0, rigMsPerStep = 0;
  int rigParticles[4] = {0, 0, 0, 0};
  double ourUs = 0, peerUs = 0;
  float ourStrain = 0, peerStrain = 0;
  float ourLoadY = 0, peerLoadY = 0;
} g;

std::unique_ptr<engine::World> LoadRig(const char* scene) {
  engine::RegisterEngineTypes();
  auto world = std::make_unique<engine::World>(engine::content::LoadProjectSettings());
  engine::physics::Install(*world);
  engine::rope::Install(*world);
  engine::content::InstallSceneBuilder(*world);
  world->LoadSceneFileNow(scene);
  return world;
}

void BM_RopeRigFourRopes(benchmark::State& state) {
  engine::log::setLevel(engine::log::Level::Warning);
  auto world = LoadRig("scenes/dev/rope-rig-4.json");
  auto* rig = world->activeScene().FindByPath("/Rig")->GetComponent<engine::rope::RopeRig>();
  rig->report = false;
  // Heads onto the connectors and the ropes tightened: the timed part begins as the stretcher is
  // tied on and the helicopter climbs.
  for (int i = 0; i < 1000 && rig->phase() != engine::rope::RopeRig::Phase::Climbing; ++i) world->RunFrame(kStep);
  for (size_t k = 0; k < 4 && k < rig->ropes.size(); ++k) g.rigParticles[k] = rig->ropes[k]->particleCount();
  for (auto _ : state) world->RunFrame(kStep);
  state.counters["sim_s_per_wall_s"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kStep, benchmark::Counter::kIsRate);
  engine::log::setLevel(engine::log::Level::Info);
}
BENCHMARK(BM_RopeRigFourRopes)->Iterations(700)->Unit(benchmark::kMillisecond);

// Our rope in a world of its own: a 100-mass box on the end of 32 particles, hanging still.
struct OurRope {
  engine::World world;
  engine::Rope* rope = nullptr;
  engine::Rigidbody* load = nullptr;

  OurRope() {
    engine::physics::Install(world);
    engine::rope::Install(world);
    world.BeginBatch();
    auto& top = world.CreateGameObject("Top");
    top.transform().SetPosition({0, 8, 0});
    auto& box = world.CreateGameObject("Load");
    box.transform().SetPosition({0, -0.1f, 0});
    box.AddComponent<engine::BoxCollider>().SetSize({1.f, 0.2f, 2.2f});
    load = &box.AddComponent<engine::Rigidbody>();
    load->SetMass(100.f);
    auto& line = world.CreateGameObject("Rope");
    rope = &line.AddComponent<engine::Rope>();
    rope->SetStart({0, 8, 0});
    rope->SetEnd({0, 0, 0});
    rope->SetResolution(8.f / 31.f);  // 32 particles
    rope->SetMass(1.f);
    auto& first = line.AddComponent<engine::ParticleAttachment>();
    first.SetParticleGroup(engine::ParticleGroup::First());
    first.SetTarget(&top.transform());
    auto& last = line.AddComponent<engine::ParticleAttachment>();
    last.SetParticleGroup(engine::ParticleGroup::Last());
    last.SetTarget(&box.transform());
    last.SetAttachmentType(engine::AttachmentType::Dynamic);
    world.EndBatch();
  }
};

void BM_OurRope32(benchmark::State& state) {
  OurRope r;
  for (int i = 0; i < 250; ++i) r.world.RunFrame(kStep);  // settle to hover
  for (auto _ : state) r.world.RunFrame(kStep);
  g.ourStrain = r.rope->strain();
  g.ourLoadY = r.load->transform().position().y;
  state.counters["particles"] = r.rope->particleCount();
}
BENCHMARK(BM_OurRope32)->Unit(benchmark::kMicrosecond);

void BM_BulletSoftRope32(benchmark::State& state) {
  bench::SoftRopePeer peer(32);
  for (int i = 0; i < 250; ++i) peer.Step(kStep);
  for (auto _ : state) peer.Step(kStep);
  g.peerStrain = peer.strain();
  g.peerLoadY = peer.loadHeight();
  state.counters["particles"] = peer.particles();
}
BENCHMARK(BM_BulletSoftRope32)->Unit(benchmark::kMicrosecond);

constexpr int kChainParticles = 64;
constexpr int kChainSubsteps = 8;

// A chain hanging from (0, 8, 0), pinned at the top, its particles 8 / 63 apart.
engine::rope::Chain HangingChain() {
  engine::rope::Chain c;
  c.Layout({0, 8, 0}, {0, 0, 0}, 8.f, kChainParticles - 1);
  c.particleInvMass = 1.f / 0.05f;
  c.compliance = 1e-5f;
  c.stretchDamping = 0.f;
  c.damping = 0.1f;
  return c;
}

void BM_SolverChain(benchmark::State& state) {
  engine::rope::Chain chain = HangingChain();
  engine::rope::ChainStep cs;
  cs.chain = &chain;
  engine::rope::Anchor top;
  top.particle = 0;
  top.from = top.to = engine::Vector3(0, 8, 0);
  cs.anchors.push_back(top);
  engine::rope::StepSettings settings;
  settings.dt = kStep;
  settings.substeps = kChainSubsteps;
  std::span<engine::rope::ChainStep> chains(&cs, 1);
  for (int i = 0; i < 200; ++i) engine::rope::Step(chains, {}, settings);
  for (auto _ : state) engine::rope::Step(chains, {}, settings);
  state.SetItemsProcessed(state.iterations() * kChainParticles * kChainSubsteps);
}
BENCHMARK(BM_SolverChain)->Unit(benchmark::kMicrosecond);

// The same chain by the plain loop: the whole solve written out over flat arrays.
void BM_PlainXpbdLoop(benchmark::State& state) {
  const engine::rope::Chain start = HangingChain();
  const size_t n = kChainParticles, m = n - 1;
  std::vector<engine::Vector3> x = start.x, v = start.v, prev(n), dir(m);
  std::vector<float> C(m), diag(m), upper(m), off(m), lambda(m);
  const float w = start.particleInvMass, h = kStep / kChainSubsteps, rest = start.rest[0];
  const engine::Vector3 gravity(0.f, -9.81f, 0.f);
  const float keep = 1.f - start.damping * h, alpha = start.compliance * rest / (h * h);
  auto step = [&] {
    for (int s = 0; s < kChainSubsteps; ++s) {
      prev = x;
      for (size_t i = 1; i < n; ++i) {
        v[i] = (v[i] + gravity * h) * keep;
        x[i] += v[i] * h;
      }
      for (size_t i = 0; i < m; ++i) {
        const engine::Vector3 d = x[i + 1] - x[i];
        const float len = glm::length(d);
        C[i] = len - rest;
        dir[i] = d / len;
        diag[i] = (i == 0 ? 0.f : w) + w + alpha;
        upper[i] = i + 1 < m ? -w * glm::dot(dir[i], dir[i + 1]) : 0.f;
      }
      float prevC = 0.f, prevL = 0.f;
      for (size_t i = 0; i < m; ++i) {
        const float lower = i > 0 ? upper[i - 1] : 0.f;
        const float denom = diag[i] - lower * prevC;
        off[i] = upper[i] / denom;
        lambda[i] = (-C[i] - lower * prevL) / denom;
        prevC = off[i];
        prevL = lambda[i];
      }
      for (size_t i = m - 1; i-- > 0;) lambda[i] -= off[i] * lambda[i + 1];
      for (size_t p = 1; p < n; ++p) {
        engine::Vector3 P = lambda[p - 1] * dir[p - 1];
        if (p < m) P -= lambda[p] * dir[p];
        x[p] += w * P;
      }
      const float invH = 1.f / h;
      for (size_t p = 0; p < n; ++p) v[p] = (x[p] - prev[p]) * invH;
    }
  };
  for (int i = 0; i < 200; ++i) step();
  for (auto _ : state) {
    step();
    benchmark::DoNotOptimize(x.data());
  }
  state.SetItemsProcessed(state.iterations() * kChainParticles * kChainSubsteps);
}
BENCHMARK(BM_PlainXpbdLoop)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  bench::InitializeRepeatedInterleaved(argc, argv);
  bench::CollectingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  auto ns = [&](const char* name) { return reporter.MedianOf(name, false); };
  // Median per-iteration real times (ns): the rig in ms, the ropes in µs.
  const double rigMs = ns("BM_RopeRigFourRopes/iterations:700") / 1e6;
  if (rigMs > 0) {
    const double simPerWall = kStep / (rigMs / 1000.0);
    std::printf("rope rig, 4 ropes of %d/%d/%d/%d particles + ragdoll: %.3f ms per fixed step, %.0f simulated s "
                "per wall s (target >= 50: %s)\n",
                g.rigParticles[0], g.rigParticles[1], g.rigParticles[2], g.rigParticles[3], rigMs, simPerWall,
                simPerWall >= 50 ? "met" : "NOT met");
  }
  const double ours = ns("BM_OurRope32") / 1e3, peer = ns("BM_BulletSoftRope32") / 1e3;
  if (ours > 0 && peer > 0) {
    std::printf("32-particle rope, 100-mass load: ours %.1f us per step, strain at hover %.3f (load at y %.2f); "
                "Bullet soft-body rope %.1f us per step, strain at hover %.3f (load at y %.2f)\n",
                ours, g.ourStrain, g.ourLoadY, peer, g.peerStrain, g.peerLoadY);
    std::printf("ratio cost: BM_OurRope32 / BM_BulletSoftRope32 = %.2f\n", ours / peer);
  }
  const double solver = reporter.MedianOf("BM_SolverChain", true), plain = reporter.MedianOf("BM_PlainXpbdLoop", true);
  if (solver > 0 && plain > 0) {
    std::printf("rope solver, %d-particle chain, %d substeps: %.1f ns per particle-substep; plain XPBD loop %.1f ns\n",
                kChainParticles, kChainSubsteps, solver, plain);
    std::printf("ratio cost: BM_SolverChain / BM_PlainXpbdLoop = %.2f (target <= 1.5: %s)\n", solver / plain,
                solver / plain <= 1.5 ? "met" : "NOT met");
  }
  benchmark::Shutdown();
  return 0;
}

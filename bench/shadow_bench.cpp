// The cost of shadows on a frame: one frame of a phone-sized view (540×960, offscreen) with a
// ground that fills the screen, a dozen boxes and two ropes, drawn with soft shadows, hard
// shadows and none (QualitySettings). Each case runs 9 times, interleaved; the ratio soft ÷ none is
// taken between medians (target ≤ 1.5). Every frame ends with glFinish, so the GPU's (or software
// GL's) work is in the time.
#include "BenchRatio.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/gl/GlHeaders.h"
#include "engine/gl/OffscreenView.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/rope/Rope.h"
#include "engine/rope/RopeRenderer.h"
#include "engine/rope/RopeSystem.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 540;
constexpr int kHeight = 960;

struct Scene {
  std::unique_ptr<engine::gl::OffscreenView> view;
  std::unique_ptr<engine::World> world;
};

Scene* g_scene = nullptr;
std::string g_why;

engine::MeshRenderer& Shape(engine::PrimitiveType type, const engine::Vector3& at, const engine::Vector3& scale,
                            const engine::Color& color) {
  auto& go = engine::GameObject::Create("Shape");
  go.transform().SetPosition(at);
  go.transform().SetLocalScale(scale);
  go.AddComponent<engine::MeshFilter>().SetMesh(type);
  auto& r = go.AddComponent<engine::MeshRenderer>();
  r.SetInlineMaterial(std::make_unique<engine::Material>()).SetColor(color);
  return r;
}

Scene* Build() {
  using namespace engine;
  auto scene = new Scene;
  scene->view = gl::OffscreenView::Open(kWidth, kHeight, g_why);
  if (!scene->view) {
    delete scene;
    return nullptr;
  }
  scene->world = std::make_unique<World>();
  physics::Install(*scene->world);
  rope::Install(*scene->world);
  auto& cam = GameObject::Create("Main Camera");
  cam.SetTag("MainCamera");
  cam.transform().SetPosition({0, 9, -7});
  cam.transform().LookAt(Vector3(0, 0, 3));
  cam.AddComponent<Camera>().SetBackgroundColor({0.45f, 0.7f, 0.95f, 1});
  auto& sun = GameObject::Create("Sun");
  sun.transform().SetEulerAngles({50, -30, 0});
  sun.AddComponent<Light>().SetShadows(LightShadows::Soft);
  Shape(PrimitiveType::Plane, {0, 0, 0}, {10, 1, 10}, {0.35f, 0.6f, 0.3f, 1});
  for (int i = 0; i < 12; ++i)
    Shape(PrimitiveType::Cube, {-4.f + static_cast<float>(i % 4) * 2.7f, 0.5f, static_cast<float>(i / 4) * 3.f},
          {1, 1 + static_cast<float>(i % 3), 1}, {0.9f, 0.3f, 0.2f, 1});
  for (int i = 0; i < 2; ++i) {
    auto& r = GameObject::Create("Rope");
    scene->world->BeginBatch();
    auto& rope = r.AddComponent<Rope>();
    rope.SetStart({-1.f + 2.f * static_cast<float>(i), 6, 1});
    rope.SetEnd({-1.f + 2.f * static_cast<float>(i), 0.5f, 2});
    rope.SetResolution(0.2f);
    r.AddComponent<RopeRenderer>().SetInlineMaterial(std::make_unique<Material>()).SetColor({0.1f, 0.1f, 0.1f, 1});
    scene->world->EndBatch();
  }
  scene->world->RunFrame(1.f / 60.f);
  return scene;
}

void Frame(benchmark::State& state, engine::ShadowQuality quality) {
  if (!g_scene) {
    state.SkipWithError(("no offscreen GL context: " + g_why).c_str());
    return;
  }
  engine::QualitySettings::SetShadows(quality);
  g_scene->view->Render(*g_scene->world);
  glFinish();
  for (auto _ : state) {
    g_scene->view->Render(*g_scene->world);
    glFinish();
  }
}

void BM_FrameSoftShadows(benchmark::State& state) { Frame(state, engine::ShadowQuality::All); }
void BM_FrameHardShadows(benchmark::State& state) { Frame(state, engine::ShadowQuality::HardOnly); }
void BM_FrameNoShadows(benchmark::State& state) { Frame(state, engine::ShadowQuality::Disable); }
BENCHMARK(BM_FrameSoftShadows)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_FrameHardShadows)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_FrameNoShadows)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
  bench::InitializeInterleaved(argc, argv);
  g_scene = Build();
  if (g_scene) std::printf("context: %s\n", g_scene->view->context().description().c_str());
  bench::MedianAggregateReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double soft = reporter.TimeOf("BM_FrameSoftShadows"), hard = reporter.TimeOf("BM_FrameHardShadows"),
               none = reporter.TimeOf("BM_FrameNoShadows");
  if (none > 0) {
    std::printf("\nframe %dx%d (medians of 9): soft %.2f ms, hard %.2f ms, none %.2f ms\n", kWidth, kHeight, soft, hard,
                none);
    std::printf("ratio soft shadows: BM_FrameSoftShadows / BM_FrameNoShadows = %.2f (target <= 1.50: %s)\n",
                soft / none, soft / none <= 1.5 ? "met" : "NOT met");
    std::printf("ratio hard shadows: BM_FrameHardShadows / BM_FrameNoShadows = %.2f\n", hard / none);
  }
  if (g_scene) {
    g_scene->world.reset();
    g_scene->view.reset();
    delete g_scene;
  }
  benchmark::Shutdown();
  return 0;
}

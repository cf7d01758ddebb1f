// A 50-element canvas (40 images in panels, 10 texts) brought up to date and its draw list built,
// per frame: with 10 texts changing every frame, and with nothing changing (the check alone, which
// must allocate nothing). The peer is a plain loop writing the same number of vertices and indices
// into reused vectors: the floor of any draw-list build. Ratios between medians, allocations per
// frame printed after them.
#include "AllocationCounter.h"
#include "BenchRatio.h"
#include "engine/content/Registry.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/render/Render.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/Ui.h"
#include "engine/ui/UiDrawList.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace engine;

struct Screen50 {
  World world;
  std::vector<ui::Text*> texts;
  std::vector<const ui::UiCanvasDraw*> draws;
  std::vector<std::string> labels;

  Screen50() {
    content::RegisterContentTypes();
    ui::RegisterUiTypes();
    Screen::SetSize(1080, 1920);
    GameObject& canvas = world.CreateGameObject("Canvas");
    canvas.AddComponent<ui::RectTransform>();
    canvas.AddComponent<ui::Canvas>();
    canvas.AddComponent<ui::CanvasScaler>();
    auto element = [&](GameObject& parent, Vector2 at, Vector2 size) -> GameObject& {
      GameObject& go = world.CreateGameObject("E", &parent.transform());
      auto& rt = go.AddComponent<ui::RectTransform>();
      rt.SetAnchorMin({0, 0});
      rt.SetAnchorMax({0, 0});
      rt.SetAnchoredPosition(at);
      rt.SetSizeDelta(size);
      return go;
    };
    for (int p = 0; p < 10; ++p) {  // 10 panels of 3 images and one text: 40 images, 10 texts
      GameObject& panel = element(canvas, {540, 100.f + 170.f * static_cast<float>(p)}, {1000, 160});
      panel.AddComponent<ui::Image>().SetColor({0, 0, 0, 0.5f});
      for (int i = 0; i < 3; ++i)
        element(panel, {80.f + 120.f * static_cast<float>(i), 80}, {100, 100}).AddComponent<ui::Image>();
      auto& t = element(panel, {700, 80}, {500, 120}).AddComponent<ui::Text>();
      t.SetFontSize(48);
      t.SetAlignment(ui::TextAnchor::MiddleRight);
      t.SetText("Money 0");
      texts.push_back(&t);
    }
    for (int i = 0; i < 1000; ++i) labels.push_back("Money " + std::to_string(i));  // short: no heap in SetText
    for (int i = 0; i < 3; ++i) Frame();  // atlas filled, lists at their size
    for (int f = 0; f < 20; ++f) {
      Change(f);
      Frame();
    }
  }
  void Change(int frame) {
    for (std::size_t i = 0; i < texts.size(); ++i) texts[i]->SetText(labels[(static_cast<std::size_t>(frame) * 7 + i) % labels.size()]);
  }
  void Frame() { ui::CollectCanvasDraws(world, 1080, 1920, draws); }
  std::size_t vertices() const { return draws.empty() ? 0 : draws[0]->vertices.size(); }
  std::size_t indices() const { return draws.empty() ? 0 : draws[0]->indices.size(); }
};

Screen50& TheScreen() {
  static Screen50 s;
  return s;
}

double g_changingAllocs = -1, g_unchangedAllocs = -1;
std::size_t g_vertices = 0;

void BM_TenTextsChange(benchmark::State& state) {
  Screen50& s = TheScreen();
  int frame = 100;
  long long allocs = 0, frames = 0;
  for (auto _ : state) {
    s.Change(frame++);
    const long long before = bench::Allocations();
    s.Frame();
    allocs += bench::Allocations() - before;
    ++frames;
    benchmark::DoNotOptimize(s.draws.data());
  }
  g_changingAllocs = static_cast<double>(allocs) / static_cast<double>(frames);
  g_vertices = s.vertices();
}
BENCHMARK(BM_TenTextsChange);

void BM_NothingChanges(benchmark::State& state) {
  Screen50& s = TheScreen();
  s.Frame();
  const long long before = bench::Allocations();
  long long frames = 0;
  for (auto _ : state) {
    s.Frame();
    ++frames;
    benchmark::DoNotOptimize(s.draws.data());
  }
  g_unchangedAllocs = static_cast<double>(bench::Allocations() - before) / static_cast<double>(frames);
}
BENCHMARK(BM_NothingChanges);

// The same number of vertices and indices written into reused vectors, quad by quad.
void BM_PlainVertexFill(benchmark::State& state) {
  Screen50& s = TheScreen();
  const std::size_t quads = s.vertices() / 4;
  std::vector<ui::UiVertex> v;
  std::vector<std::uint32_t> idx;
  v.reserve(quads * 4);
  idx.reserve(quads * 6);
  float shift = 0;
  for (auto _ : state) {
    v.clear();
    idx.clear();
    shift += 1.f;
    for (std::size_t q = 0; q < quads; ++q) {
      const float x = static_cast<float>(q) + shift;
      const auto base = static_cast<std::uint32_t>(v.size());
      v.push_back({{x, 0, 0}, {0, 0}, Color::white()});
      v.push_back({{x + 1, 0, 0}, {1, 0}, Color::white()});
      v.push_back({{x + 1, 1, 0}, {1, 1}, Color::white()});
      v.push_back({{x, 1, 0}, {0, 1}, Color::white()});
      for (std::uint32_t k : {0u, 1u, 2u, 0u, 2u, 3u}) idx.push_back(base + k);
    }
    benchmark::DoNotOptimize(v.data());
    benchmark::DoNotOptimize(idx.data());
  }
}
BENCHMARK(BM_PlainVertexFill);

}  // namespace

int main(int argc, char** argv) {
  bench::RunWithRatios(argc, argv,
                       {{"ten changing texts against a plain vertex fill", "BM_TenTextsChange", "BM_PlainVertexFill"},
                        {"unchanged canvas check against a plain vertex fill", "BM_NothingChanges", "BM_PlainVertexFill"}});
  std::printf("50-element canvas, %zu vertices: allocations per frame %.2f with 10 texts changing, %.2f unchanged (target 0: %s)\n",
              g_vertices, g_changingAllocs, g_unchangedAllocs, g_unchangedAllocs == 0 ? "met" : "NOT met");
  return 0;
}

#pragma once
// The harness of the benchmarks that measure frames per second in a real 1080×1920 window: the
// window, a world with the systems of a running game, one whole frame per iteration (events, the
// world's frame, the scene and the interface drawn, the swap) ended by glFinish so that software
// GL's work is in the time, and the median frames per second of the repetitions printed at the end.
#include "engine/app/App.h"
#include "engine/content/Content.h"
#include "engine/content/Loader.h"
#include "engine/core/Application.h"
#include "engine/core/World.h"
#include "engine/gl/Context.h"
#include "engine/gl/GameWindow.h"
#include "engine/gl/GlHeaders.h"
#include "engine/input/InputState.h"
#include "engine/physics/Physics.h"
#include "engine/render/Render.h"
#include "engine/rope/RopeSystem.h"
#include "engine/tween/TweenSystem.h"
#include "engine/ui/Ui.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace bench {

class WindowFps {
 public:
  static constexpr int kWidth = 1080;
  static constexpr int kHeight = 1920;
  static constexpr float kDt = 1.f / 60.f;

  // Opens the fixed-size window; false, with the reason kept, when there is no display.
  bool Open(const char* title) {
    engine::WindowRequest request;
    request.width = kWidth;
    request.height = kHeight;
    request.resizable = false;
    request.dataDirGiven = true;
    request.title = title;
    window_ = engine::gl::GameWindow::Open(request, why_);
    return window_ != nullptr;
  }

  // The world the frames run in, with the project's settings and every system of a running game.
  engine::World& MakeWorld() {
    using namespace engine;
    world_ = std::make_unique<World>(content::LoadProjectSettings());
    tween::Install(*world_);
    render::Install(*world_);
    physics::Install(*world_);
    rope::Install(*world_);
    ui::Install(*world_);
    content::InstallSceneBuilder(*world_);
    return *world_;
  }
  engine::World& world() { return *world_; }

  // The body of a frame benchmark: one whole frame per iteration, with an "fps" counter.
  void MeasureFrames(benchmark::State& state) {
    if (!window_) {
      state.SkipWithError(("no window: " + why_).c_str());
      return;
    }
    engine::InputState input;
    engine::InputFeed feed(input, nullptr, 0.0);
    for (auto _ : state) {
      window_->PumpEvents(feed);
      world_->RunFrame(kDt);
      window_->Render(*world_);
      window_->Present();
      glFinish();
    }
    drawableWidth_ = engine::Screen::width();
    drawableHeight_ = engine::Screen::height();
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  }

  // The whole program: builds the scene (build opens the window through Open), runs the benchmarks
  // and prints the median frames per second of "<what>", or how to run without a display.
  int Main(int argc, char** argv, bool (*build)(), const char* what) {
    benchmark::Initialize(&argc, argv);
    if (build()) std::printf("window %dx%d: %s\n", kWidth, kHeight, engine::gl::VersionString().c_str());
    FpsReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (!reporter.fps.empty()) {
      std::sort(reporter.fps.begin(), reporter.fps.end());
      std::printf("\n%s in a %dx%d window (drawable %dx%d): %.1f frames per second (median of %zu)\n", what, kWidth,
                  kHeight, drawableWidth_, drawableHeight_, reporter.fps[reporter.fps.size() / 2],
                  reporter.fps.size());
    } else {
      std::printf("\nno window (%s): run under a virtual display, e.g. xvfb-run -a -s \"-screen 0 1080x1920x24\"\n",
                  why_.c_str());
    }
    world_.reset();
    window_.reset();
    benchmark::Shutdown();
    return 0;
  }

 private:
  // Keeps the frames-per-second figure of every repetition, to print the median.
  class FpsReporter : public benchmark::ConsoleReporter {
   public:
    std::vector<double> fps;
    void ReportRuns(const std::vector<Run>& runs) override {
      for (const Run& r : runs)
        if (r.run_type == Run::RT_Iteration && !r.error_occurred)
          if (auto it = r.counters.find("fps"); it != r.counters.end()) fps.push_back(it->second.value);
      ConsoleReporter::ReportRuns(runs);
    }
  };

  std::unique_ptr<engine::gl::GameWindow> window_;
  std::unique_ptr<engine::World> world_;
  std::string why_;
  int drawableWidth_ = 0, drawableHeight_ = 0;
};

}  // namespace bench

#pragma once
// The harness of the benchmarks that measure frames per second in a real window.
//
// Software GL reads its rasteriser thread count (LP_NUM_THREADS) once, when the driver loads, so
// each configuration — a window size and a thread count — runs in a child process of the same
// program. The parent runs every configuration once per repetition, interleaved (a machine's load
// then weighs on all of them alike), and prints per configuration the median frames per second,
// the render scale the frames settled on and the heap allocations of a frame.
//
// A child opens the window, builds its scene, runs frames until the render scale has held for
// kSettleFrames (at most kMaxSettleFrames), then measures whole frames for kMeasureSeconds: events,
// the world's frame, the scene and the interface drawn, the swap, ended by glFinish so that
// software GL's work is in the time.
//
// Environment: HELI_BENCH_REPS (repetitions, default 3), HELI_BENCH_SIZES ("540x960,1080x1920"),
// HELI_BENCH_THREADS ("1,4"), HELI_BENCH_SCALE (pin the render scale, such as 1; default: auto);
// to see where the time goes, HELI_BENCH_AA=none (no edge smoothing), HELI_BENCH_SHADOWS=0 and
// HELI_BENCH_SHADOW_MAP=<texels a side>.
// Needs a display; without one, run under a virtual one:
//   xvfb-run -a -s "-screen 0 1200x2000x24" build/<dir>/bench/<name>
#include "AllocationCounter.h"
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

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace bench {

class WindowFps {
 public:
  static constexpr float kDt = 1.f / 60.f;
  static constexpr int kSettleFrames = 60;
  static constexpr int kMaxSettleFrames = 600;
  static constexpr double kMeasureSeconds = 2.0;

  // Opens the fixed-size window; false, with the reason kept, when there is no display.
  bool Open(const char* title) {
    engine::WindowRequest request;
    request.width = width_;
    request.height = height_;
    request.resizable = false;
    request.fitDisplay = false;
    request.dataDirGiven = true;
    request.title = title;
    window_ = engine::gl::GameWindow::Open(request, why_);
    if (!window_) return false;
    if (pinned_) window_->SetRenderScale(*pinned_);
    // Knobs for finding where a frame's time goes.
    if (const char* aa = std::getenv("HELI_BENCH_AA"); aa && std::strcmp(aa, "none") == 0)
      window_->renderer().settings().antialiasing = engine::gl::Antialiasing::None;
    if (const char* sh = std::getenv("HELI_BENCH_SHADOWS"); sh && std::strcmp(sh, "0") == 0)
      engine::QualitySettings::SetShadows(engine::ShadowQuality::Disable);
    if (const char* size = std::getenv("HELI_BENCH_SHADOW_MAP"); size && *size)
      window_->renderer().settings().shadowMapSize = std::atoi(size);
    return true;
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

  // The whole program: a child (run by the parent with --window-child WxH) measures one
  // configuration; the parent runs them all and prints the table for "<what>".
  int Main(int argc, char** argv, bool (*build)(), const char* what) {
    for (int i = 1; i + 1 < argc; ++i)
      if (std::strcmp(argv[i], "--window-child") == 0) return Child(argv[i + 1], build);
    return Parent(argv[0], what);
  }

 private:
  struct Config {
    int width = 0, height = 0, threads = 0;
  };
  struct Run {
    double fps = 0, scale = 0, allocations = 0;
  };

  static std::vector<std::string> List(const char* env, const char* fallback) {
    const char* v = std::getenv(env);
    std::stringstream in(v && *v ? v : fallback);
    std::vector<std::string> out;
    for (std::string item; std::getline(in, item, ',');)
      if (!item.empty()) out.push_back(item);
    return out;
  }

  int Child(const char* size, bool (*build)()) {
    if (std::sscanf(size, "%dx%d", &width_, &height_) != 2 || width_ <= 0 || height_ <= 0) return 2;
    if (const char* s = std::getenv("HELI_BENCH_SCALE"); s && *s) pinned_ = static_cast<float>(std::atof(s));
    if (!build() || !window_) {
      std::printf("@none %s\n", why_.empty() ? "the scene could not be built" : why_.c_str());
      return 0;
    }
    engine::InputState input;
    engine::InputFeed feed(input, nullptr, 0.0);
    auto frame = [&] {
      window_->PumpEvents(feed);
      world_->RunFrame(kDt);
      window_->Render(*world_);
      window_->Present();
      glFinish();
    };
    float last = -1.f;
    for (int i = 0, held = 0; i < kMaxSettleFrames && held < kSettleFrames; ++i) {
      frame();
      const float s = window_->renderScale();
      held = s == last ? held + 1 : 0;
      last = s;
    }
    using Clock = std::chrono::steady_clock;
    const long long before = Allocations();
    const auto start = Clock::now();
    long long frames = 0;
    double elapsed = 0;
    while (elapsed < kMeasureSeconds) {
      frame();
      ++frames;
      elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    }
    const long long allocations = Allocations() - before;
    const auto& stats = window_->renderer().stats();
    std::printf("@run %.3f %.3f %.3f %s; per frame %d scene draws, %d shadow casters\n",
                static_cast<double>(frames) / elapsed, window_->renderScale(),
                static_cast<double>(allocations) / static_cast<double>(frames), engine::gl::VersionString().c_str(),
                stats.drawn, stats.shadowCasters);
    std::fflush(stdout);
    world_.reset();
    window_.reset();
    return 0;
  }

  int Parent(const char* self, const char* what) {
    std::vector<Config> configs;
    for (const std::string& size : List("HELI_BENCH_SIZES", "540x960,1080x1920"))
      for (const std::string& threads : List("HELI_BENCH_THREADS", "1,4")) {
        Config c;
        if (std::sscanf(size.c_str(), "%dx%d", &c.width, &c.height) != 2) continue;
        c.threads = std::atoi(threads.c_str());
        if (c.width > 0 && c.height > 0 && c.threads > 0) configs.push_back(c);
      }
    const int reps = std::max(1, std::atoi(std::getenv("HELI_BENCH_REPS") ? std::getenv("HELI_BENCH_REPS") : "3"));
    const char* pinned = std::getenv("HELI_BENCH_SCALE");
    std::printf("%s: %zu configurations x %d interleaved repetitions, render scale %s; allocations: %s\n", what,
                configs.size(), reps, pinned && *pinned ? pinned : "auto",
                CountsEveryAllocation() ? "every malloc of the process, the GL driver's threads included"
                                        : "operator new only");
    std::map<std::size_t, std::vector<Run>> runs;
    std::string version, failure;
    for (int r = 0; r < reps; ++r)
      for (std::size_t i = 0; i < configs.size(); ++i) {
        const Config& c = configs[i];
        const std::string command = "LP_NUM_THREADS=" + std::to_string(c.threads) + " '" + self + "' --window-child " +
                                    std::to_string(c.width) + "x" + std::to_string(c.height) + " 2>/dev/null";
        FILE* pipe = ::popen(command.c_str(), "r");
        if (!pipe) continue;
        char line[1024];
        while (std::fgets(line, sizeof line, pipe)) {
          Run run;
          char rest[900] = {};
          if (std::sscanf(line, "@run %lf %lf %lf %899[^\n]", &run.fps, &run.scale, &run.allocations, rest) >= 3) {
            runs[i].push_back(run);
            version = rest;
          } else if (std::strncmp(line, "@none ", 6) == 0) {
            failure = line + 6;
          }
        }
        ::pclose(pipe);
      }
    if (runs.empty()) {
      std::printf("no window (%s): run under a virtual display, e.g. xvfb-run -a -s \"-screen 0 1200x2000x24\"\n",
                  failure.empty() ? "the child runs printed nothing" : failure.c_str());
      return 0;
    }
    std::printf("%s\n\n%-10s %8s %10s %12s %14s %s\n", version.c_str(), "window", "threads", "fps", "scale",
                "allocs/frame", "(median of repetitions; every run's fps)");
    for (std::size_t i = 0; i < configs.size(); ++i) {
      auto& rs = runs[i];
      if (rs.empty()) continue;
      auto median = [&](double Run::*field) {
        std::vector<double> v;
        for (const Run& x : rs) v.push_back(x.*field);
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
      };
      std::string each;
      for (const Run& x : rs) each += (each.empty() ? "" : " ") + std::to_string(static_cast<int>(x.fps + 0.5));
      const std::string size = std::to_string(configs[i].width) + "x" + std::to_string(configs[i].height);
      std::printf("%-10s %8d %10.1f %12.2f %14.1f (%s)\n", size.c_str(), configs[i].threads, median(&Run::fps),
                  median(&Run::scale), median(&Run::allocations), each.c_str());
    }
    return 0;
  }

  int width_ = 540, height_ = 960;
  std::optional<float> pinned_;
  std::unique_ptr<engine::gl::GameWindow> window_;
  std::unique_ptr<engine::World> world_;
  std::string why_;
};

}  // namespace bench

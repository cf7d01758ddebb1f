// heli-rescue in a browser: the page's address becomes the command line (web/UrlOptions.h), the
// game's types are registered and its drivers (the autoplay bot) plugged in as in the native main,
// and the App runs on the page's animation frames (emscripten_set_main_loop), paced to the game's
// target frame rate without halving it on a fast display (web/FramePacer.h). The page's rate
// where the game sets none (a deep link skips the first scene, which sets it) is kPageFrameRate.
//
// An address option the game refuses is left out, with one line on the page, and the game starts
// without it; what stops the game from starting at all is a line on the page that stays.
//
// The data directory is /data, which web/pre.js keeps in IndexedDB. With `headless` in the address
// the run keeps the native headless run's fixed frame time and draws nothing, stepping as many
// frames as fit in a slice, one slice after another: what the simulation costs in the browser.
// When the run ends, "web: run ended …" is logged with its game time, frames and wall time, and
// the page is told (Module.heliRunEnded).
//
// A drawn run pauses while the page is hidden or has lost focus (web/pre.js watches both): the
// animation frames go on, but the App steps no frame, so the game's clock stops, and the first
// frame back is a frame's time, not the span. A span that fell between two animation frames (a
// hidden tab gets none, a frozen page runs nothing) is still paused over: the hold is released
// and the wall clock taken afresh. After each animation frame the page reads the game time and
// whether it is paused, and the frames stepped (Module.heliGameTime, Module.heliPaused, Module.heliFrames).
#include "engine/app/App.h"
#include "engine/content/Content.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/web/Web.h"
#include "framework/Registration.h"
#include "game/Registration.h"
#include "game/bot/Install.h"
#include "utils/Registration.h"
#include "web/FramePacer.h"
#include "web/UrlOptions.h"

#include <emscripten.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr const char* kDataDir = "/data";
// How much of each animation frame a headless run may take.
constexpr std::chrono::milliseconds kHeadlessSlice{12};
// The frame rate of a drawn run while the game has set none (Application's "platform default").
constexpr int kPageFrameRate = 60;

EM_JS(char*, heli_location_search, (), {
  var s = (typeof location !== "undefined" && location.search) ? location.search : "";
  var n = lengthBytesUTF8(s) + 1;
  var p = _malloc(n);
  stringToUTF8(s, p, n);
  return p;
});

// The screen's safe-area insets on the canvas, in its pixels (web/index.html measures them).
EM_JS(void, heli_safe_area, (int* out), {
  var a = Module.heliSafeArea || [0, 0, 0, 0];
  for (var i = 0; i < 4; ++i) HEAP32[(out >> 2) + i] = Math.round(a[i] || 0);
});

// Tells the page: why the game cannot run (it stays on the page), what of the address was left out
// (one line over the game), the first frame drawn, the end.
EM_JS(void, heli_page_error, (const char* text), {
  if (Module.heliPageError) Module.heliPageError(UTF8ToString(text));
});
EM_JS(void, heli_page_notice, (const char* text), {
  if (Module.heliPageNotice) Module.heliPageNotice(UTF8ToString(text));
});
EM_JS(void, heli_page_first_frame, (), {
  if (Module.heliFirstFrame) Module.heliFirstFrame();
});
// The page's visibility (web/pre.js): hidden, blurred or turned now, and how many times it went away.
EM_JS(int, heli_page_away, (), {
  return (typeof document !== "undefined" && document.hidden) || Module.heliBlurred || Module.heliTurned ? 1 : 0;
});
EM_JS(int, heli_page_away_count, (), { return Module.heliAwayCount | 0; });
EM_JS(void, heli_page_clock, (double gameSeconds, int paused, double frames), {
  Module.heliGameTime = gameSeconds;
  Module.heliPaused = !!paused;
  Module.heliFrames = frames;
});
EM_JS(void, heli_page_ended, (double gameSeconds, double wallSeconds, double frames, double busySeconds), {
  if (Module.heliRunEnded)
    Module.heliRunEnded({gameSeconds : gameSeconds, wallSeconds : wallSeconds, frames : frames, busySeconds : busySeconds});
});

using Clock = std::chrono::steady_clock;

struct WebRun {
  std::unique_ptr<engine::App> app;
  bool headless = false;
  long long frames = 0;
  Clock::time_point started;
  web::FramePacer pacer;
  bool ended = false;
  double busySeconds = 0;  // time spent in the frame callbacks before the one running now
  std::optional<Clock::time_point> busyFrom;  // when the frame callback running now began
  int awayCount = 0;  // the page's count of hidden spans when last looked at
};

// The page's visibility into the App's pause, before a frame is stepped.
void FollowPage(WebRun& run) {
  const bool away = heli_page_away() != 0;
  const int count = heli_page_away_count();
  if (count != run.awayCount) {
    run.awayCount = count;
    if (!away) {  // hidden and back since the last animation frame: pause over the span now
      run.app->SetHostPaused(true);
      run.app->Step();
    }
  }
  run.app->SetHostPaused(away);
  if (away) run.pacer.Reset();
}

// The time spent in the frame callbacks (a headless run's compute), the one running now included.
double BusySeconds(const WebRun& run) {
  return run.busySeconds + (run.busyFrom ? std::chrono::duration<double>(Clock::now() - *run.busyFrom).count() : 0.0);
}

void End(WebRun& run) {
  run.ended = true;
  emscripten_cancel_main_loop();
  try {
    run.app->Finish();
  } catch (const std::exception& e) {
    engine::log::error("{}", e.what());
  }
  const double wall = std::chrono::duration<double>(Clock::now() - run.started).count();
  const double game = run.app->world().time().time;
  const double busy = BusySeconds(run);  // up to the end: the last frames and Finish count too
  engine::log::info(
      "web: run ended: {:.3f} s of game time in {} frames, {:.3f} s of wall time ({:.2f} game s per wall s, {:.2f} per busy s)",
      game, run.frames, wall, wall > 0 ? game / wall : 0.0, busy > 0 ? game / busy : 0.0);
  heli_page_ended(game, wall, static_cast<double>(run.frames), busy);
}

void Frame(void* arg) {
  WebRun& run = *static_cast<WebRun*>(arg);
  if (run.ended) return;
  int inset[4] = {0, 0, 0, 0};
  heli_safe_area(inset);
  if (const engine::ScreenInsets insets{inset[0], inset[1], inset[2], inset[3]}; !(insets == engine::Screen::safeAreaInsets())) {
    engine::Screen::SetSafeAreaInsets(insets);
    engine::log::info("web: safe area insets {},{},{},{} (top, right, bottom, left; canvas pixels)", insets.top,
                      insets.right, insets.bottom, insets.left);
  }
  if (!run.headless) {
    try {
      FollowPage(run);
    } catch (const std::exception& e) {
      engine::log::error("{}", e.what());
      heli_page_error(e.what());
      End(run);
      return;
    }
  }
  const Clock::time_point now = Clock::now();
  if (!run.headless) {
    const int fps = engine::Application::targetFrameRate();
    if (!run.pacer.Due(std::chrono::duration<double>(now.time_since_epoch()).count(), fps > 0 ? fps : kPageFrameRate))
      return;
  }
  const Clock::time_point sliceEnd = now + kHeadlessSlice;
  run.busyFrom = now;
  struct Busy {  // adds the callback's time to the run's busy time, however it returns
    WebRun& run;
    ~Busy() {
      run.busySeconds = BusySeconds(run);
      run.busyFrom.reset();
    }
  } busy{run};
  try {
    do {
      if (run.app->Finished()) {
        End(run);
        return;
      }
      if (!run.app->Step()) break;  // paused: nothing stepped, nothing new to draw
      if (++run.frames == 1 && !run.headless) heli_page_first_frame();
    } while (run.headless && Clock::now() < sliceEnd);
    heli_page_clock(run.app->world().time().time, run.app->paused() ? 1 : 0, static_cast<double>(run.frames));
  } catch (const std::exception& e) {
    engine::log::error("{}", e.what());
    heli_page_error(e.what());
    End(run);
  }
}

}  // namespace

int main() {
  char* search = heli_location_search();
  web::UrlArguments url = web::ArgumentsFromQuery(search ? search : "");
  std::free(search);

  // The build list, to check a level against (a project that cannot be read fails in Start below).
  int sceneCount = -1;
  try {
    sceneCount = static_cast<int>(engine::content::LoadProjectSettings().scenes.size());
  } catch (const std::exception&) {
  }
  web::AddressOptions address =
      web::OptionsFromAddress({"heli-rescue", std::string("--data-dir=") + kDataDir}, url.arguments, sceneCount);
  engine::AppOptions options = std::move(address.options);
  if (!address.problems.empty()) {
    std::string line;
    for (const std::string& p : address.problems) {
      engine::log::warning("web: {}", p);
      line += (line.empty() ? "" : "; ") + p;
    }
    line += options.level ? "." : ". The game starts at its first scene.";
    heli_page_notice(line.c_str());
  }

  static WebRun run;  // lives as long as the page: main returns while the frames go on
  const bool wantsWindow = !options.headless;
  run.headless = options.headless;
  run.app = std::make_unique<engine::App>(std::move(options));
  for (const std::string& w : url.warnings) engine::log::warning("web: {}", w);
  engine::web::Install(*run.app);
  PellarUtils::RegisterUtilsTypes();
  Template::RegisterFrameworkTypes();
  Project::RegisterGameTypes();
  Project::Scripts::Bot::InstallAppDrivers(*run.app);  // --autoplay, as in the native main
  run.started = Clock::now();
  try {
    run.app->Start();
  } catch (const std::exception& e) {
    engine::log::error("{}", e.what());
    heli_page_error((std::string("The game cannot start: ") + e.what()).c_str());
    return 2;
  }
  if (wantsWindow && !run.app->window()) {  // the App said why
    heli_page_error("The game cannot start: this browser gives it no WebGL 2 to draw with.");
    return 1;
  }
  emscripten_set_main_loop_arg(&Frame, &run, 0, false);
  // Headless, nothing is drawn, so nothing waits for the display: the slices follow one another
  // (the browser's events run between them) instead of one to each animation frame.
  if (run.headless) emscripten_set_main_loop_timing(EM_TIMING_SETIMMEDIATE, 1);
  return 0;
}

#include "engine/gl/GameWindow.h"

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/gl/GlHeaders.h"
#include "engine/gl/Screenshot.h"
#include "engine/gl/SdlAudio.h"
#include "engine/platform/DataDir.h"
#include "engine/platform/Haptics.h"
#include "engine/platform/Url.h"

#include <SDL.h>

#include <algorithm>

// For builds with LeakSanitizer: libdbus, which SDL's video start-up opens, keeps one allocation it
// never frees.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }

namespace engine::gl {

namespace {
constexpr const char* kAppName = "heli-rescue";
// Presents judged before trusting vsync, and the interval below which swaps cannot be waiting for
// any real display's refresh.
constexpr int kPaceSamples = 30;
constexpr double kFastestRefresh = 1.0 / 250.0;
}  // namespace

KeyCode KeyFromSdl(std::int32_t key) {
  if (key >= SDLK_a && key <= SDLK_z) return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (key - SDLK_a));
  if (key >= SDLK_0 && key <= SDLK_9)
    return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + (key - SDLK_0));
  switch (key) {
    case SDLK_SPACE: return KeyCode::Space;
    case SDLK_ESCAPE: return KeyCode::Escape;
    case SDLK_AC_BACK: return KeyCode::Escape;
    case SDLK_RETURN: return KeyCode::Return;
    case SDLK_KP_ENTER: return KeyCode::Return;
    case SDLK_BACKSPACE: return KeyCode::Backspace;
    case SDLK_TAB: return KeyCode::Tab;
    case SDLK_DELETE: return KeyCode::Delete;
    case SDLK_LSHIFT: return KeyCode::LeftShift;
    case SDLK_RSHIFT: return KeyCode::RightShift;
    case SDLK_LCTRL: return KeyCode::LeftControl;
    case SDLK_RCTRL: return KeyCode::RightControl;
    case SDLK_LALT: return KeyCode::LeftAlt;
    case SDLK_RALT: return KeyCode::RightAlt;
    case SDLK_UP: return KeyCode::UpArrow;
    case SDLK_DOWN: return KeyCode::DownArrow;
    case SDLK_LEFT: return KeyCode::LeftArrow;
    case SDLK_RIGHT: return KeyCode::RightArrow;
    default: return KeyCode::None;
  }
}

std::unique_ptr<GameWindow> GameWindow::Open(const WindowRequest& request, std::string& why) {
  // One physical contact, one kind of event.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  SDL_SetHint(SDL_HINT_ORIENTATIONS, "Portrait");

  std::unique_ptr<GameWindow> window(new GameWindow());
  SdlContext::Options options;
  options.title = request.title;
  options.width = request.width;
  options.height = request.height;
  options.resizable = request.resizable;
  SDL_Rect usable{};
  const bool fit = request.fitDisplay && request.width > 0 && request.height > 0 &&
                   SDL_InitSubSystem(SDL_INIT_VIDEO) == 0 && SDL_GetDisplayUsableBounds(0, &usable) == 0;
  if (fit) {
    // First guess without decorations (they are known once the window exists).
    const WindowSize size = FitWindow(usable.w, usable.h, {}, request.width, request.height);
    options.width = size.width;
    options.height = size.height;
  }
  window->context_ = SdlContext::Create(options, why);
  if (fit) SDL_QuitSubSystem(SDL_INIT_VIDEO);  // Create holds its own reference
  if (!window->context_) return nullptr;
  if (fit) window->FitToDisplay(request.width, request.height);
  try {
    window->renderer_ = std::make_unique<Renderer>();
  } catch (const std::exception& e) {
    why = e.what();
    return nullptr;
  }
  window->swapsWait_ = window->context_->swapIntervalSet();
  window->UpdateScreenSize();
  window->InstallPlatform(request);
  log::info("window {}x{} ({}), vsync {}", Screen::width(), Screen::height(), VersionString(),
            window->swapsWait_ ? "on" : "off");
  return window;
}

WindowSize FitWindow(int usableWidth, int usableHeight, const ScreenInsets& borders, int aspectWidth,
                     int aspectHeight) {
  const int w = usableWidth - borders.left - borders.right, h = usableHeight - borders.top - borders.bottom;
  if (w <= 0 || h <= 0 || aspectWidth <= 0 || aspectHeight <= 0) return {aspectWidth, aspectHeight};
  // The largest size of the aspect within w × h, rounded down so that it never spills over.
  const long long byHeight = static_cast<long long>(h) * aspectWidth / aspectHeight;
  if (byHeight <= w) return {static_cast<int>(std::max(1LL, byHeight)), h};
  return {w, static_cast<int>(std::max(1LL, static_cast<long long>(w) * aspectHeight / aspectWidth))};
}

void GameWindow::FitToDisplay(int aspectWidth, int aspectHeight) {
  SDL_Window* sdl = context_->window();
  const int display = std::max(SDL_GetWindowDisplayIndex(sdl), 0);
  SDL_Rect usable{};
  if (SDL_GetDisplayUsableBounds(display, &usable) != 0) return;
  ScreenInsets borders;
  // Without a window manager (or where SDL cannot tell) there are no decorations to leave room for.
  if (SDL_GetWindowBordersSize(sdl, &borders.top, &borders.left, &borders.bottom, &borders.right) != 0) borders = {};
  const WindowSize size = FitWindow(usable.w, usable.h, borders, aspectWidth, aspectHeight);
  int w = 0, h = 0;
  SDL_GetWindowSize(sdl, &w, &h);
  if (w != size.width || h != size.height) SDL_SetWindowSize(sdl, size.width, size.height);
  // Centred in the usable area, decorations inside it.
  const int outerW = size.width + borders.left + borders.right, outerH = size.height + borders.top + borders.bottom;
  SDL_SetWindowPosition(sdl, usable.x + (usable.w - outerW) / 2 + borders.left,
                        usable.y + (usable.h - outerH) / 2 + borders.top);
  log::debug("window: {}x{} fits the display's usable {}x{} (decorations {} {} {} {})", size.width, size.height, usable.w,
             usable.h, borders.top, borders.right, borders.bottom, borders.left);
}

void GameWindow::InstallPlatform(const WindowRequest& request) {
  platform::SetUrlOpener([](const std::string& url) { return SDL_OpenURL(url.c_str()) == 0; });

  if (SDL_InitSubSystem(SDL_INIT_HAPTIC) == 0) {
    hapticInit_ = true;
    for (int i = 0; i < SDL_NumHaptics() && !haptic_; ++i) {
      SDL_Haptic* h = SDL_HapticOpen(i);
      if (h && SDL_HapticRumbleSupported(h) == SDL_TRUE && SDL_HapticRumbleInit(h) == 0) {
        haptic_ = h;
      } else if (h) {
        SDL_HapticClose(h);
      }
    }
    if (haptic_) {
      SDL_Haptic* device = haptic_;
      platform::Haptics::SetDevice([device](float strength, int ms) {
        SDL_HapticRumblePlay(device, std::clamp(strength, 0.f, 1.f), static_cast<Uint32>(std::max(ms, 0)));
      });
      const char* name = SDL_HapticName(SDL_HapticIndex(haptic_));
      log::info("haptics: {}", name ? name : "rumble device");
    }
  }

  // On Linux SDL's per-user path is the engine's default already; elsewhere (mobile) it is not.
  if (!request.dataDirGiven) {
    if (char* pref = SDL_GetPrefPath("", kAppName)) {
      std::filesystem::path sdlPath = std::filesystem::path(pref).lexically_normal();
      SDL_free(pref);
      if (!sdlPath.empty() && !sdlPath.has_filename()) sdlPath = sdlPath.parent_path();
      const std::filesystem::path current = platform::DataDir().lexically_normal();
      if (sdlPath != current) {
        log::info("data dir: {} (the platform's per-user path)", sdlPath.string());
        platform::SetDataDir(sdlPath);
      }
    }
  }
}

GameWindow::~GameWindow() {
  if (renderer_) {
    context_->MakeCurrent();
    renderer_.reset();
  }
  if (context_) platform::SetUrlOpener({});
  if (haptic_) {
    platform::Haptics::SetDevice({});
    SDL_HapticClose(haptic_);
  }
  if (hapticInit_) SDL_QuitSubSystem(SDL_INIT_HAPTIC);
  context_.reset();
}

void GameWindow::UpdateScreenSize() {
  int w = 0, h = 0;
  context_->DrawableSize(w, h);
  if (w != Screen::surfaceWidth() || h != Screen::surfaceHeight()) Screen::SetSize(w, h);
}

glm::vec2 GameWindow::ToPixels(float x, float y) const {
  int ww = 0, wh = 0, dw = 0, dh = 0;
  SDL_GetWindowSize(context_->window(), &ww, &wh);
  context_->DrawableSize(dw, dh);
  const float sx = ww > 0 ? static_cast<float>(dw) / static_cast<float>(ww) : 1.f;
  const float sy = wh > 0 ? static_cast<float>(dh) / static_cast<float>(wh) : 1.f;
  float px = x * sx, py = static_cast<float>(dh - 1) - y * sy;
  Screen::SurfaceToScreen(px, py);
  return {px, py};
}

glm::vec2 GameWindow::OntoScreen(glm::vec2 px) {
  return {std::clamp(px.x, 0.f, static_cast<float>(Screen::width() - 1)),
          std::clamp(px.y, 0.f, static_cast<float>(Screen::height() - 1))};
}

int GameWindow::FingerId(std::int64_t touch, std::int64_t finger, bool allocate) {
  auto key = std::make_pair(touch, finger);
  if (auto it = fingers_.find(key); it != fingers_.end()) return it->second;
  if (!allocate) return -1;
  // The smallest id not in use, as fingers are numbered on a touch screen.
  int id = 0;
  while (std::any_of(fingers_.begin(), fingers_.end(), [&](const auto& entry) { return entry.second == id; })) ++id;
  fingers_[key] = id;
  return id;
}

void GameWindow::PumpEvents(InputFeed& feed) {
  SDL_Event e;
  while (SDL_PollEvent(&e)) Handle(e, feed);
}

// The App's wait while paused: asleep until an event comes or the time is up, then the rest.
void GameWindow::WaitEvents(InputFeed& feed, double timeoutSeconds) {
  SDL_Event e;
  const int ms = static_cast<int>(std::clamp(timeoutSeconds, 0.0, 10.0) * 1000.0 + 0.5);
  if (ms > 0 && SDL_WaitEventTimeout(&e, ms) == 1) Handle(e, feed);
  PumpEvents(feed);
}

bool WindowActivity::Take(const SDL_Event& e) {
  const bool was = paused();
  bool* flag = nullptr;
  bool value = false;
  if (e.type == SDL_WINDOWEVENT) {
    switch (e.window.event) {
      case SDL_WINDOWEVENT_FOCUS_LOST: flag = &focused_, value = false; break;
      case SDL_WINDOWEVENT_FOCUS_GAINED: flag = &focused_, value = true; break;
      case SDL_WINDOWEVENT_MINIMIZED: flag = &minimized_, value = true; break;
      case SDL_WINDOWEVENT_RESTORED:
      case SDL_WINDOWEVENT_MAXIMIZED: flag = &minimized_, value = false; break;
      case SDL_WINDOWEVENT_HIDDEN: flag = &hidden_, value = true; break;
      case SDL_WINDOWEVENT_SHOWN: flag = &hidden_, value = false; break;
      default: break;
    }
  } else if (e.type == SDL_APP_WILLENTERBACKGROUND || e.type == SDL_APP_DIDENTERBACKGROUND) {
    flag = &background_, value = true;
  } else if (e.type == SDL_APP_WILLENTERFOREGROUND || e.type == SDL_APP_DIDENTERFOREGROUND) {
    flag = &background_, value = false;
  }
  if (flag) *flag = value;
  return paused() != was;
}

void GameWindow::HandleActivity(const SDL_Event& e) {
  if (!activity_.Take(e)) return;
  // The App releases the fingers down now: their later motion and lifts belong to no touch.
  if (activity_.paused()) fingers_.clear();
  log::info("window: {}", activity_.paused() ? "hidden or unfocused, the game pauses" : "active again");
}

void GameWindow::Handle(const SDL_Event& e, InputFeed& feed) {
  switch (e.type) {
    case SDL_QUIT: closeRequested_ = true; break;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED: UpdateScreenSize(); break;
        case SDL_WINDOWEVENT_CLOSE: closeRequested_ = true; break;
        default: HandleActivity(e); break;
      }
      break;
    case SDL_APP_WILLENTERBACKGROUND:
    case SDL_APP_DIDENTERBACKGROUND:
    case SDL_APP_WILLENTERFOREGROUND:
    case SDL_APP_DIDENTERFOREGROUND: HandleActivity(e); break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
      const glm::vec2 px = ToPixels(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
      if (e.type == SDL_MOUSEBUTTONDOWN) {
        if (!Screen::OnScreen(px.x, px.y)) break;  // a press beside the play column does nothing
        mouseOnScreen_ = true;
        feed.PointerDown(px);
      } else if (mouseOnScreen_) {
        mouseOnScreen_ = false;
        feed.PointerUp(OntoScreen(px));
      }
      break;
    }
    case SDL_MOUSEMOTION: {
      if (e.motion.which == SDL_TOUCH_MOUSEID) break;
      const glm::vec2 px = ToPixels(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
      // A drag that leaves the column stays at its edge; a hover beside it is not the game's.
      if (mouseOnScreen_ || Screen::OnScreen(px.x, px.y)) feed.PointerMove(OntoScreen(px));
      break;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) break;
      int ww = 0, wh = 0;
      SDL_GetWindowSize(context_->window(), &ww, &wh);
      const glm::vec2 px = ToPixels(e.tfinger.x * static_cast<float>(ww), e.tfinger.y * static_cast<float>(wh));
      // A finger put down beside the play column is not followed; one that leaves it stays at its edge.
      if (e.type == SDL_FINGERDOWN && !Screen::OnScreen(px.x, px.y)) break;
      const int id = FingerId(e.tfinger.touchId, e.tfinger.fingerId, e.type == SDL_FINGERDOWN);
      if (id < 0) break;
      if (e.type == SDL_FINGERDOWN) {
        feed.TouchDown(id, px);
      } else if (e.type == SDL_FINGERMOTION) {
        feed.TouchMove(id, OntoScreen(px));
      } else {
        feed.TouchUp(id, OntoScreen(px));
        fingers_.erase(std::make_pair(e.tfinger.touchId, e.tfinger.fingerId));
      }
      break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      const KeyCode key = KeyFromSdl(e.key.keysym.sym);
      if (key == KeyCode::None) break;
      if (e.type == SDL_KEYDOWN)
        feed.KeyDown(key);
      else
        feed.KeyUp(key);
      break;
    }
    default: break;
  }
}

void GameWindow::Render(World& world) {
  renderStart_ = std::chrono::steady_clock::now();
  context_->MakeCurrent();
  UpdateScreenSize();
  context_->DrawableSize(width_, height_);
  renderer_->Render(world, 0, width_, height_);
}

void GameWindow::Present() {
  context_->Swap();
  {
    const auto now = std::chrono::steady_clock::now();
    const int fps = Application::targetFrameRate();
    renderer_->renderScale().SetBudget(fps > 0 ? 1.0 / fps : 1.0 / 60.0);
    const double took = std::chrono::duration<double>(now - (swapsWait_ && lastPresent_ ? *lastPresent_ : renderStart_)).count();
    // A gap this long is a pause or a stall, not the frames' cost.
    if (took < 0.5) renderer_->ReportFrameTime(took);
    lastPresent_ = now;
  }
  if (!swapsWait_ || presents_ > kPaceSamples) return;
  const auto now = std::chrono::steady_clock::now();
  if (!firstPresent_) firstPresent_ = now;
  if (++presents_ == kPaceSamples + 1) {
    const double average = std::chrono::duration<double>(now - *firstPresent_).count() / kPaceSamples;
    if (average < kFastestRefresh) {
      swapsWait_ = false;
      log::info("window: swaps do not wait for the display; frames are paced by the clock");
    }
  }
}

bool GameWindow::vsync() const { return swapsWait_; }

void GameWindow::SetRenderScale(std::optional<float> pinned) {
  if (pinned)
    renderer_->renderScale().Pin(*pinned);
  else
    renderer_->renderScale().Unpin();
}

bool GameWindow::SaveScreenshot(const std::filesystem::path& file) {
  context_->MakeCurrent();
  std::string why;
  const PixelRect& v = renderer_->viewport();  // the game's screen, without the bars beside it
  if (WritePng(file, ReadPixels(0, v.x, v.y, v.width, v.height), why)) return true;
  log::error("--screenshot: cannot write {}: {}", file.string(), why);
  return false;
}

std::unique_ptr<audio::AudioSink> GameWindow::OpenAudioDevice() {
  std::string why;
  auto sink = OpenSdlAudio(why);
  if (!sink) log::warning("no sound device ({}): the game plays silent", why);
  return sink;
}

}  // namespace engine::gl

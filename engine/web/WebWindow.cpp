#include "engine/web/WebWindow.h"

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/gl/ContextRestore.h"
#include "engine/gl/GlHeaders.h"
#include "engine/gl/Screenshot.h"
#include "engine/platform/Haptics.h"
#include "engine/platform/Url.h"
#include "engine/web/WebAudio.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace engine::web {

namespace {

constexpr const char* kCanvas = "#canvas";

// The canvas's rect in CSS pixels and the device pixel ratio, written into `out` (5 doubles).
EM_JS(void, heli_canvas_geometry, (double* out), {
  var c = document.getElementById("canvas");
  var r = c ? c.getBoundingClientRect() : { left: 0, top: 0, width: 1, height: 1 };
  HEAPF64[(out >> 3) + 0] = r.left;
  HEAPF64[(out >> 3) + 1] = r.top;
  HEAPF64[(out >> 3) + 2] = r.width;
  HEAPF64[(out >> 3) + 3] = r.height;
  HEAPF64[(out >> 3) + 4] = window.devicePixelRatio || 1;
});

// A new tab; with noopener the browser returns no handle to it, so there is nothing to check.
EM_JS(int, heli_open_url, (const char* url), {
  window.open(UTF8ToString(url), "_blank", "noopener");
  return 1;
});

EM_JS(int, heli_can_vibrate, (), { return typeof navigator.vibrate === "function" ? 1 : 0; });
EM_JS(void, heli_vibrate, (int ms), { navigator.vibrate(ms); });

WebWindow* Self(void* user) { return static_cast<WebWindow*>(user); }

EM_BOOL OnTouch(int type, const EmscriptenTouchEvent* e, void* user) {
  using Kind = WebWindow::Event::Kind;
  Kind kind = Kind::TouchMove;
  switch (type) {
    case EMSCRIPTEN_EVENT_TOUCHSTART: kind = Kind::TouchDown; break;
    case EMSCRIPTEN_EVENT_TOUCHEND: kind = Kind::TouchUp; break;
    case EMSCRIPTEN_EVENT_TOUCHCANCEL: kind = Kind::TouchCancel; break;
    default: break;
  }
  for (int i = 0; i < e->numTouches; ++i) {
    const EmscriptenTouchPoint& t = e->touches[i];
    if (!t.isChanged) continue;
    WebWindow::Event ev{kind};
    ev.identifier = t.identifier;
    ev.clientX = static_cast<double>(t.clientX);
    ev.clientY = static_cast<double>(t.clientY);
    Self(user)->Queue(ev);
  }
  return EM_TRUE;  // no scrolling, zooming or mouse events made from the touch
}

EM_BOOL OnMouse(int type, const EmscriptenMouseEvent* e, void* user) {
  using Kind = WebWindow::Event::Kind;
  if (type != EMSCRIPTEN_EVENT_MOUSEMOVE && e->button != 0) return EM_FALSE;
  WebWindow::Event ev{type == EMSCRIPTEN_EVENT_MOUSEDOWN ? Kind::MouseDown
                      : type == EMSCRIPTEN_EVENT_MOUSEUP ? Kind::MouseUp
                                                          : Kind::MouseMove};
  ev.clientX = static_cast<double>(e->clientX);
  ev.clientY = static_cast<double>(e->clientY);
  Self(user)->Queue(ev);
  return type == EMSCRIPTEN_EVENT_MOUSEDOWN ? EM_TRUE : EM_FALSE;  // no text selection from a drag
}

EM_BOOL OnKey(int type, const EmscriptenKeyboardEvent* e, void* user) {
  const KeyCode key = KeyFromCode(e->code);
  if (key == KeyCode::None || e->ctrlKey || e->metaKey) return EM_FALSE;  // the browser's shortcuts stay
  WebWindow::Event ev{type == EMSCRIPTEN_EVENT_KEYDOWN ? WebWindow::Event::Kind::KeyDown : WebWindow::Event::Kind::KeyUp};
  ev.key = key;
  Self(user)->Queue(ev);
  return EM_TRUE;  // space and arrows do not scroll the page
}

EM_BOOL OnResize(int, const EmscriptenUiEvent*, void* user) {
  Self(user)->Resized();
  return EM_FALSE;
}

EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* e, void* user) {
  if (e->hidden) Self(user)->Queue(WebWindow::Event{WebWindow::Event::Kind::Release});
  return EM_FALSE;
}

EM_BOOL OnBlur(int, const EmscriptenFocusEvent*, void* user) {
  Self(user)->Queue(WebWindow::Event{WebWindow::Event::Kind::Release});
  return EM_FALSE;
}

EM_BOOL OnContextLost(int, const void*, void* user) {
  Self(user)->ContextLost();
  return EM_TRUE;  // preventDefault: without it the browser never restores the context
}

EM_BOOL OnContextRestored(int, const void*, void* user) {
  Self(user)->ContextRestored();
  return EM_TRUE;
}

// The WebGL extensions the runtime turns on when it makes a context, turned on again on the
// restored one (the old extension objects went with the old context).
EM_JS(void, heli_reinit_extensions, (int handle), {
  if (typeof GL === "undefined" || !GL.contexts || !GL.contexts[handle]) return;
  GL.contexts[handle].initExtensionsDone = false;
  if (GL.initExtensions) GL.initExtensions(GL.contexts[handle]);
});

// Frames drawn and the scale the scene was drawn at, for the page (the tests read them).
EM_JS(void, heli_frame_drawn, (float scale), {
  Module.heliFramesDrawn = (Module.heliFramesDrawn | 0) + 1;
  Module.heliRenderScale = scale;
});

void EnableExtensions(int context) {
  // The shadow pass clamps depth so that casters between the light and the view still cast.
  if (!emscripten_webgl_enable_extension(context, "EXT_depth_clamp"))
    log::warning("web: the browser has no EXT_depth_clamp: casters nearer than the shadow map's box cast no shadow");
}

}  // namespace

KeyCode KeyFromCode(const char* code) {
  const std::size_t n = std::strlen(code);
  if (n == 4 && std::strncmp(code, "Key", 3) == 0 && code[3] >= 'A' && code[3] <= 'Z')
    return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (code[3] - 'A'));
  if (n == 6 && std::strncmp(code, "Digit", 5) == 0 && code[5] >= '0' && code[5] <= '9')
    return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + (code[5] - '0'));
  static const struct {
    const char* code;
    KeyCode key;
  } kNamed[] = {
      {"Space", KeyCode::Space},           {"Enter", KeyCode::Return},          {"NumpadEnter", KeyCode::Return},
      {"Backspace", KeyCode::Backspace},   {"Tab", KeyCode::Tab},               {"Delete", KeyCode::Delete},
      {"ShiftLeft", KeyCode::LeftShift},   {"ShiftRight", KeyCode::RightShift}, {"ControlLeft", KeyCode::LeftControl},
      {"ControlRight", KeyCode::RightControl}, {"AltLeft", KeyCode::LeftAlt},  {"AltRight", KeyCode::RightAlt},
      {"ArrowUp", KeyCode::UpArrow},       {"ArrowDown", KeyCode::DownArrow},   {"ArrowLeft", KeyCode::LeftArrow},
      {"ArrowRight", KeyCode::RightArrow},
  };
  for (const auto& k : kNamed)
    if (std::strcmp(code, k.code) == 0) return k.key;
  return KeyCode::None;
}

std::unique_ptr<WebWindow> WebWindow::Open(const WindowRequest& request, std::string& why) {
  if (request.kind != WindowRequest::Kind::Window) {
    why = "the browser build draws only into its page";
    return nullptr;
  }
  std::unique_ptr<WebWindow> window(new WebWindow());
  EmscriptenWebGLContextAttributes attributes;
  emscripten_webgl_init_context_attributes(&attributes);
  attributes.majorVersion = 2;
  attributes.minorVersion = 0;
  attributes.alpha = EM_FALSE;
  attributes.depth = EM_TRUE;
  attributes.stencil = EM_FALSE;
  attributes.antialias = EM_FALSE;  // as the desktop window: no multisampling
  attributes.powerPreference = EM_WEBGL_POWER_PREFERENCE_HIGH_PERFORMANCE;
  const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = emscripten_webgl_create_context(kCanvas, &attributes);
  if (context <= 0) {
    why = "the browser gives no WebGL 2 context (error " + std::to_string(context) + ")";
    return nullptr;
  }
  window->context_ = static_cast<int>(context);
  emscripten_webgl_make_context_current(context);
  EnableExtensions(window->context_);

  window->UpdateSize();
  try {
    window->renderer_ = std::make_unique<gl::Renderer>();
  } catch (const std::exception& e) {
    why = e.what();
    return nullptr;
  }

  WebWindow* self = window.get();
  emscripten_set_touchstart_callback(kCanvas, self, EM_FALSE, OnTouch);
  emscripten_set_touchmove_callback(kCanvas, self, EM_FALSE, OnTouch);
  emscripten_set_touchend_callback(kCanvas, self, EM_FALSE, OnTouch);
  emscripten_set_touchcancel_callback(kCanvas, self, EM_FALSE, OnTouch);
  emscripten_set_mousedown_callback(kCanvas, self, EM_FALSE, OnMouse);
  emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, self, EM_FALSE, OnMouse);
  emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, self, EM_FALSE, OnMouse);
  emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, self, EM_FALSE, OnKey);
  emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, self, EM_FALSE, OnKey);
  emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, self, EM_FALSE, OnResize);
  emscripten_set_visibilitychange_callback(self, EM_FALSE, OnVisibility);
  emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, self, EM_FALSE, OnBlur);
  emscripten_set_webglcontextlost_callback(kCanvas, self, EM_FALSE, OnContextLost);
  emscripten_set_webglcontextrestored_callback(kCanvas, self, EM_FALSE, OnContextRestored);

  platform::SetUrlOpener([](const std::string& url) { return heli_open_url(url.c_str()) != 0; });
  if (heli_can_vibrate())
    platform::Haptics::SetDevice([](float strength, int ms) {
      if (strength > 0.f && ms > 0) heli_vibrate(ms);
    });

  const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  const char* device = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  log::info("web: canvas {}x{} ({}, {})", Screen::width(), Screen::height(), version ? version : "?",
            device ? device : "?");
  return window;
}

WebWindow::~WebWindow() {
  emscripten_html5_remove_all_event_listeners();
  if (context_ > 0) {
    emscripten_webgl_make_context_current(context_);
    renderer_.reset();
    platform::SetUrlOpener({});
    platform::Haptics::SetDevice({});
    emscripten_webgl_destroy_context(context_);
  }
}

void WebWindow::UpdateSize() {
  double g[5] = {0, 0, 1, 1, 1};
  heli_canvas_geometry(g);
  left_ = g[0];
  top_ = g[1];
  cssWidth_ = std::max(g[2], 1.0);
  cssHeight_ = std::max(g[3], 1.0);
  pixelRatio_ = g[4] > 0 ? g[4] : 1.0;
  const int w = std::max(1, static_cast<int>(std::lround(cssWidth_ * g[4])));
  const int h = std::max(1, static_cast<int>(std::lround(cssHeight_ * g[4])));
  if (w != width_ || h != height_) {
    width_ = w;
    height_ = h;
    emscripten_set_canvas_element_size(kCanvas, w, h);
  }
  if (w != Screen::surfaceWidth() || h != Screen::surfaceHeight()) Screen::SetSize(w, h);
  resized_ = false;
}

glm::vec2 WebWindow::ToPixels(double clientX, double clientY) const {
  const double x = (clientX - left_) * static_cast<double>(width_) / cssWidth_;
  const double y = (clientY - top_) * static_cast<double>(height_) / cssHeight_;
  // The page shows the game's column itself (web/index.html); should the canvas still be wider,
  // its points map into the column the renderer draws.
  float px = static_cast<float>(x), py = static_cast<float>(static_cast<double>(height_ - 1) - y);
  Screen::SurfaceToScreen(px, py);
  return {px, py};
}

int WebWindow::FingerId(long identifier, bool allocate) {
  if (auto it = fingers_.find(identifier); it != fingers_.end()) return it->second;
  if (!allocate) return -1;
  int id = 0;  // the smallest id not in use, as fingers are numbered on a touch screen
  while (std::any_of(fingers_.begin(), fingers_.end(), [&](const auto& entry) { return entry.second == id; })) ++id;
  fingers_[identifier] = id;
  return id;
}

void WebWindow::PumpEvents(InputFeed& feed) {
  // A rotation or a resize also moves the canvas: take its rect before placing the events.
  UpdateSize();
  using Kind = Event::Kind;
  for (const Event& e : events_) {
    switch (e.kind) {
      case Kind::TouchDown: {
        const int id = FingerId(e.identifier, true);
        feed.TouchDown(id, ToPixels(e.clientX, e.clientY));
        break;
      }
      case Kind::TouchMove: {
        const int id = FingerId(e.identifier, false);
        if (id >= 0) feed.TouchMove(id, ToPixels(e.clientX, e.clientY));
        break;
      }
      case Kind::TouchUp:
      case Kind::TouchCancel: {
        const int id = FingerId(e.identifier, false);
        if (id < 0) break;
        if (e.kind == Kind::TouchUp)
          feed.TouchUp(id, ToPixels(e.clientX, e.clientY));
        else
          feed.TouchCancel(id);
        fingers_.erase(e.identifier);
        break;
      }
      case Kind::MouseDown: feed.PointerDown(ToPixels(e.clientX, e.clientY)); break;
      case Kind::MouseMove: feed.PointerMove(ToPixels(e.clientX, e.clientY)); break;
      case Kind::MouseUp: feed.PointerUp(ToPixels(e.clientX, e.clientY)); break;
      case Kind::KeyDown: feed.KeyDown(e.key); break;
      case Kind::KeyUp: feed.KeyUp(e.key); break;
      case Kind::Release:
        feed.ReleaseAll();
        fingers_.clear();
        break;
    }
  }
  events_.clear();
}

void WebWindow::ContextLost() {
  if (lost_) return;
  lost_ = true;
  restored_ = false;
  log::warning("web: the WebGL context was lost: frames go on undrawn until the browser gives it back");
}

void WebWindow::Render(World& world) {
  if (restored_) {
    restored_ = false;
    emscripten_webgl_make_context_current(context_);
    heli_reinit_extensions(context_);
    EnableExtensions(context_);
    try {
      gl::RecreateAfterContextLoss(renderer_);
      lost_ = false;
      log::info("web: the WebGL context is back: the renderer was made again and draws the scene");
    } catch (const std::exception& e) {
      log::error("web: the WebGL context came back but the renderer cannot start on it: {}", e.what());
    }
  }
  if (lost_ || !renderer_ || emscripten_is_webgl_context_lost(context_)) return;
  using Clock = std::chrono::steady_clock;
  const Clock::time_point start = Clock::now();
  emscripten_webgl_make_context_current(context_);
  if (resized_) UpdateSize();
  const int fps = Application::targetFrameRate();
  const double budget = fps > 0 ? 1.0 / fps : 1.0 / 60.0;
  renderer_->renderScale().SetBudget(budget);
  // Down to half a CSS pixel a side (a sixth of a ratio-3 phone's pixels), up to the device's own.
  renderer_->renderScale().SetLowest(static_cast<float>(std::min(0.5, 0.5 / pixelRatio_)));
  renderer_->Render(world, 0, width_, height_);
  heli_frame_drawn(renderer_->stats().renderScale);
  // The frame's cost for the scale to follow: what drawing took here, or — when the frames fall
  // behind the target (the GPU's work shows as animation frames that come late, not in the
  // calls) — the time since the last frame drawn. A gap this long is a pause, not a cost.
  const Clock::time_point end = Clock::now();
  double took = std::chrono::duration<double>(end - start).count();
  if (lastDrawn_) {
    const double since = std::chrono::duration<double>(end - *lastDrawn_).count();
    if (since > 1.5 * budget && since < 0.5) took = std::max(took, since);
  }
  lastDrawn_ = end;
  if (took < 0.5) renderer_->ReportFrameTime(took);
}

void WebWindow::SetRenderScale(std::optional<float> pinned) {
  if (!renderer_) return;
  if (pinned)
    renderer_->renderScale().Pin(*pinned);
  else
    renderer_->renderScale().Unpin();
}

bool WebWindow::SaveScreenshot(const std::filesystem::path& file) {
  if (!renderer_ || lost_) {
    log::error("--screenshot: cannot write {}: the WebGL context is lost", file.string());
    return false;
  }
  emscripten_webgl_make_context_current(context_);
  std::string why;
  const PixelRect& v = renderer_->viewport();  // the game's screen, without bars beside it
  if (gl::WritePng(file, gl::ReadPixels(0, v.x, v.y, v.width, v.height), why)) return true;
  log::error("--screenshot: cannot write {}: {}", file.string(), why);
  return false;
}

std::unique_ptr<audio::AudioSink> WebWindow::OpenAudioDevice() { return OpenWebAudio(); }

}  // namespace engine::web

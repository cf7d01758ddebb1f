#include "engine/core/Application.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace engine {

namespace {
struct AppState {
  int targetFrameRate = -1;
  ShadowQuality shadows = ShadowQuality::All;
  std::atomic<bool> quit{false};
  int surfaceWidth = 1080;
  int surfaceHeight = 1920;
  float maxAspect = 0.f;
  ScreenInsets insets;
  PixelRect viewport{0, 0, 1080, 1920};
  unsigned version = 0;
};
AppState& app() {
  static AppState s;
  return s;
}
}  // namespace

int Application::targetFrameRate() { return app().targetFrameRate; }
void Application::SetTargetFrameRate(int fps) { app().targetFrameRate = fps; }
void Application::Quit() { app().quit = true; }
bool Application::quitRequested() { return app().quit; }
ShadowQuality QualitySettings::shadows() { return app().shadows; }
void QualitySettings::SetShadows(ShadowQuality q) { app().shadows = q; }

namespace {
void Relayout() {
  AppState& s = app();
  s.viewport = Screen::ViewportIn(s.surfaceWidth, s.surfaceHeight);
  ++s.version;
}
}  // namespace

int Screen::width() { return app().viewport.width; }
int Screen::height() { return app().viewport.height; }
int Screen::surfaceWidth() { return app().surfaceWidth; }
int Screen::surfaceHeight() { return app().surfaceHeight; }
PixelRect Screen::viewport() { return app().viewport; }
float Screen::maxAspect() { return app().maxAspect; }
const ScreenInsets& Screen::safeAreaInsets() { return app().insets; }
unsigned Screen::version() { return app().version; }

void Screen::SetSize(int width, int height) {
  AppState& s = app();
  width = width > 0 ? width : 1;
  height = height > 0 ? height : 1;
  if (width == s.surfaceWidth && height == s.surfaceHeight) return;
  s.surfaceWidth = width;
  s.surfaceHeight = height;
  Relayout();
}

void Screen::SetMaxAspect(float widthOverHeight) {
  const float aspect = std::isfinite(widthOverHeight) && widthOverHeight > 0.f ? widthOverHeight : 0.f;
  if (aspect == app().maxAspect) return;
  app().maxAspect = aspect;
  Relayout();
}

void Screen::SetSafeAreaInsets(const ScreenInsets& insets) {
  const ScreenInsets clean{std::max(insets.top, 0), std::max(insets.right, 0), std::max(insets.bottom, 0),
                           std::max(insets.left, 0)};
  if (clean == app().insets) return;
  app().insets = clean;
  ++app().version;
}

PixelRect Screen::ViewportIn(int surfaceWidth, int surfaceHeight) {
  const int w = std::max(surfaceWidth, 1), h = std::max(surfaceHeight, 1);
  const float aspect = app().maxAspect;
  if (!(aspect > 0.f)) return {0, 0, w, h};
  const int column = std::max(1, static_cast<int>(std::lround(static_cast<double>(h) * aspect)));
  // A surface within a pixel of the aspect (a page that sized its canvas to it) is the column.
  if (w <= column + 1) return {0, 0, w, h};
  return {(w - column) / 2, 0, column, h};
}

PixelRect Screen::safeArea() {
  const AppState& s = app();
  const PixelRect& v = s.viewport;
  // The insets cut the surface; the screen keeps what of that lies in its column.
  const int left = std::max(s.insets.left - v.x, 0);
  const int right = std::max(s.insets.right - (s.surfaceWidth - v.x - v.width), 0);
  const int bottom = std::max(s.insets.bottom - v.y, 0);
  const int top = std::max(s.insets.top - (s.surfaceHeight - v.y - v.height), 0);
  const int w = v.width - left - right, h = v.height - top - bottom;
  // Insets that leave nothing are ignored rather than giving the interface no room at all.
  if (w < 1 || h < 1) return {0, 0, v.width, v.height};
  return {left, bottom, w, h};
}

void Screen::SurfaceToScreen(float& x, float& y) {
  const PixelRect& v = app().viewport;
  x -= static_cast<float>(v.x);
  y -= static_cast<float>(v.y);
}

bool Screen::OnScreen(float x, float y) {
  const PixelRect& v = app().viewport;
  return x >= 0.f && y >= 0.f && x < static_cast<float>(v.width) && y < static_cast<float>(v.height);
}

}  // namespace engine

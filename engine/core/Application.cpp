#include "engine/core/Application.h"

#include <atomic>

namespace engine {

namespace {
struct AppState {
  int targetFrameRate = -1;
  ShadowQuality shadows = ShadowQuality::All;
  std::atomic<bool> quit{false};
  int width = 1080;
  int height = 1920;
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
int Screen::width() { return app().width; }
int Screen::height() { return app().height; }
void Screen::SetSize(int width, int height) {
  app().width = width > 0 ? width : 1;
  app().height = height > 0 ? height : 1;
}

}  // namespace engine

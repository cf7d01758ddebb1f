#pragma once
// Application-wide settings and the screen, as scripts see them.
#include <string>

namespace engine {

enum class ShadowQuality { Disable, HardOnly, All };

struct Application {
  static int targetFrameRate();
  // −1: the platform default. Headless runs ignore it (they run at a fixed frame time).
  static void SetTargetFrameRate(int fps);
  // Asks the app to stop at the end of this frame.
  static void Quit();
  static bool quitRequested();
  static bool isPlaying() { return true; }
};

struct QualitySettings {
  static ShadowQuality shadows();
  static void SetShadows(ShadowQuality q);
};

// Screen size in pixels; headless runs use --screen (default 1080x1920).
struct Screen {
  static int width();
  static int height();
  static void SetSize(int width, int height);
};

}  // namespace engine

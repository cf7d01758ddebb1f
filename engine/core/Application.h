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

// The game's screen, in pixels: what cameras, canvases, input positions and screenshots measure.
//
// The surface is what the platform gives (the window's drawable, the page's canvas, the offscreen
// image; headless runs take --screen, default 1080x1920). With a widest aspect set (project.json
// "screen.maxAspect"), a surface wider than it holds the screen as a centred column of that aspect,
// full height, with bars beside it; otherwise the screen is the whole surface. The safe area is
// the part of the screen clear of the platform's insets (a notch, rounded corners, a home bar),
// given in surface pixels and clipped to the column.
struct ScreenInsets {
  int top = 0, right = 0, bottom = 0, left = 0;
  bool operator==(const ScreenInsets&) const = default;
};
// A rectangle of whole pixels: bottom-left corner and size.
struct PixelRect {
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const PixelRect&) const = default;
};

struct Screen {
  static int width();
  static int height();
  // The surface's size; the screen follows it (the column inside it under the widest aspect).
  static void SetSize(int width, int height);
  static int surfaceWidth();
  static int surfaceHeight();
  // Where the screen lies in the surface (origin bottom-left).
  static PixelRect viewport();
  // The screen inside a surface of this size under the current widest aspect.
  static PixelRect ViewportIn(int surfaceWidth, int surfaceHeight);
  // Width over height; 0 (the default) or less: no limit.
  static float maxAspect();
  static void SetMaxAspect(float widthOverHeight);
  // The platform's insets, in surface pixels (negative ones count as 0).
  static const ScreenInsets& safeAreaInsets();
  static void SetSafeAreaInsets(const ScreenInsets& insets);
  // The safe area in screen pixels (origin the screen's bottom-left); never empty.
  static PixelRect safeArea();
  // A surface pixel (origin bottom-left) to a screen pixel, and whether it lies on the screen.
  static void SurfaceToScreen(float& x, float& y);
  static bool OnScreen(float x, float y);
  // Counts every change of the surface, aspect or insets, for caches that depend on them.
  static unsigned version();
};

}  // namespace engine

#pragma once
// Reading back a rendered frame and writing it as a PNG (libpng's simplified API).
#include "engine/core/Math.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace engine::gl {

// 8-bit RGBA pixels, the top row first (as image files store them).
struct Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;

  // The pixel at x, y counted like screen points: (0, 0) is the bottom-left. Components 0..1.
  Color At(int x, int y) const;
};

// Reads the colour buffer of the bound read framebuffer (0: the window's back buffer).
Image ReadPixels(unsigned framebuffer, int width, int height);
// The part of it from (x, y) (bottom-left origin), width × height pixels.
Image ReadPixels(unsigned framebuffer, int x, int y, int width, int height);

// Writes an opaque RGB PNG; false with `why` when the file cannot be written.
bool WritePng(const std::filesystem::path& file, const Image& image, std::string& why);
// Reads a PNG as RGBA; false with `why` when it cannot.
bool ReadPng(const std::filesystem::path& file, Image& image, std::string& why);

}  // namespace engine::gl

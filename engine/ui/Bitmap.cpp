#include "engine/ui/Bitmap.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace engine::ui {

namespace {
// Ids are never reused, so the renderer's texture for a bitmap cannot be mistaken for another's.
std::atomic<std::uint64_t> nextId{1};

std::size_t ByteCount(int width, int height, int bytesPerPixel) {
  return static_cast<std::size_t>(std::max(width, 0)) * static_cast<std::size_t>(std::max(height, 0)) *
         static_cast<std::size_t>(bytesPerPixel);
}
}  // namespace

Bitmap::Bitmap(Format format, int width, int height)
    : format_(format), width_(std::max(width, 0)), height_(std::max(height, 0)), id_(nextId++) {
  pixels_.assign(ByteCount(width_, height_, bytesPerPixel()), 0);
}

void Bitmap::Resize(int width, int height) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  if (width == width_ && height == height_) return;
  const int bpp = bytesPerPixel();
  std::vector<std::uint8_t> grown(ByteCount(width, height, bpp), 0);
  const int rows = std::min(height, height_);
  const auto rowBytes = static_cast<std::size_t>(std::min(width, width_)) * static_cast<std::size_t>(bpp);
  for (int y = 0; y < rows; ++y)
    std::memcpy(grown.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width) * bpp,
                pixels_.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) * bpp, rowBytes);
  pixels_ = std::move(grown);
  width_ = width;
  height_ = height;
  Touch();
}

}  // namespace engine::ui

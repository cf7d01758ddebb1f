#pragma once
// A CPU-side texture for the interface: the glyph atlas of a font or the pixels of a sprite. The
// renderer keeps a GPU copy per bitmap id and refreshes it when the version changes (an atlas
// grows or gains glyphs while the game runs).
#include <cstdint>
#include <vector>

namespace engine::ui {

class Bitmap {
 public:
  enum class Format { RGBA8, Alpha8 };  // Alpha8: coverage only (glyphs), tinted by vertex colour

  Bitmap(Format format, int width, int height);

  Format format() const { return format_; }
  int width() const { return width_; }
  int height() const { return height_; }
  int bytesPerPixel() const { return format_ == Format::RGBA8 ? 4 : 1; }
  const std::vector<std::uint8_t>& pixels() const { return pixels_; }
  // Pixel rows bottom-up (row 0 is the bottom row, as texture coordinates count).
  std::vector<std::uint8_t>& MutablePixels() { return pixels_; }
  // Call after changing pixels or size so that the GPU copy is refreshed.
  void Touch() { ++version_; }
  // Grows to a new size, keeping the old pixels at the bottom-left corner.
  void Resize(int width, int height);

  std::uint64_t id() const { return id_; }
  std::uint64_t version() const { return version_; }

 private:
  Format format_;
  int width_;
  int height_;
  std::vector<std::uint8_t> pixels_;
  std::uint64_t id_;
  std::uint64_t version_ = 1;
};

}  // namespace engine::ui

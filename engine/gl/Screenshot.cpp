#include "engine/gl/Screenshot.h"

#include "engine/core/WriteFile.h"
#include "engine/gl/GlHeaders.h"

#include <png.h>

#include <cstring>

namespace engine::gl {

Color Image::At(int x, int y) const {
  const std::size_t row = static_cast<std::size_t>(height - 1 - y);
  const std::uint8_t* p = &rgba[(row * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4];
  return {p[0] / 255.f, p[1] / 255.f, p[2] / 255.f, p[3] / 255.f};
}

Image ReadPixels(unsigned framebuffer, int width, int height) { return ReadPixels(framebuffer, 0, 0, width, height); }

Image ReadPixels(unsigned framebuffer, int x, int y, int width, int height) {
  Image image;
  image.width = width;
  image.height = height;
  const std::size_t rowBytes = static_cast<std::size_t>(width) * 4;
  std::vector<std::uint8_t> bottomUp(rowBytes * static_cast<std::size_t>(height));
  glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
  if (framebuffer == 0) glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
  // GL's rows start at the bottom.
  image.rgba.resize(bottomUp.size());
  for (int y = 0; y < height; ++y)
    std::memcpy(&image.rgba[static_cast<std::size_t>(y) * rowBytes],
                &bottomUp[static_cast<std::size_t>(height - 1 - y) * rowBytes], rowBytes);
  return image;
}

bool WritePng(const std::filesystem::path& file, const Image& image, std::string& why) {
  std::vector<std::uint8_t> rgb;
  rgb.reserve(static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 3);
  for (std::size_t i = 0; i + 3 < image.rgba.size(); i += 4)
    rgb.insert(rgb.end(), {image.rgba[i], image.rgba[i + 1], image.rgba[i + 2]});
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(image.width);
  png.height = static_cast<png_uint_32>(image.height);
  png.format = PNG_FORMAT_RGB;
  // Encoded in memory and written through WriteFileAtomically: libpng's own file writer removes
  // its target when a write fails, and would open a FIFO or a device as it is.
  if (std::string refused = RefusedWriteTarget(file); !refused.empty()) {
    why = file.string() + ": " + refused;
    return false;
  }
  png_alloc_size_t size = 0;
  if (!png_image_write_to_memory(&png, nullptr, &size, 0, rgb.data(), 0, nullptr)) {
    why = png.message;
    png_image_free(&png);
    return false;
  }
  std::vector<std::uint8_t> encoded(size);
  if (!png_image_write_to_memory(&png, encoded.data(), &size, 0, rgb.data(), 0, nullptr)) {
    why = png.message;
    png_image_free(&png);
    return false;
  }
  return WriteFileAtomically(file, std::string_view(reinterpret_cast<const char*>(encoded.data()), size), why);
}

bool ReadPng(const std::filesystem::path& file, Image& image, std::string& why) {
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, file.string().c_str())) {
    why = png.message;
    return false;
  }
  png.format = PNG_FORMAT_RGBA;
  image.width = static_cast<int>(png.width);
  image.height = static_cast<int>(png.height);
  image.rgba.assign(PNG_IMAGE_SIZE(png), 0);
  if (!png_image_finish_read(&png, nullptr, image.rgba.data(), 0, nullptr)) {
    why = png.message;
    png_image_free(&png);
    return false;
  }
  return true;
}

}  // namespace engine::gl

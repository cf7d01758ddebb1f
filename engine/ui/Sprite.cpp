// Sprites: the pixels of a PNG under content/ (read with libpng, rows turned bottom-up) or one glyph
// of the icon font drawn into its own square coverage bitmap, which the image's colour tints.
#include "engine/ui/Sprite.h"

#include "engine/content/Content.h"
#include "engine/content/ContentError.h"
#include "engine/content/FieldTable.h"
#include "engine/content/Registry.h"
#include "engine/ui/Font.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace engine::ui {

namespace {
constexpr int kMaxIconSize = 1024;
}

// Turns a sprite's content fields into its private bitmap, size and UVs, which it reaches as a
// friend. Each source builds its bitmap locally and moves it into the sprite only when complete; a
// failure leaves through Fail(), which throws.
class SpriteLoader {
 public:
  explicit SpriteLoader(Sprite& s) : s_(s) {}

  void Load() {
    // Exactly one source must be named. These checks and the sign of the borders need no file, so
    // they come before any decoding.
    if (!s_.texture.empty() && !s_.icon.empty()) Fail("Sprite.icon", "a sprite is a texture or an icon, not both");
    if (s_.texture.empty() && s_.icon.empty()) Fail("Sprite.texture", "names neither a texture nor an icon");
    const Vector4& b = s_.border_;
    if (b.x < 0.f || b.y < 0.f || b.z < 0.f || b.w < 0.f) Fail("Sprite.border", "borders cannot be negative");
    if (!s_.texture.empty())
      LoadPng();
    else
      DrawIcon();
    s_.uvMin_ = {0.f, 0.f};
    s_.uvMax_ = {1.f, 1.f};
    s_.size_ = {static_cast<float>(s_.bitmap_->width()), static_cast<float>(s_.bitmap_->height())};
    // Can only be tested once the bitmap gives a size. For an icon of 128, left 70 and right 60
    // fail (130 > 128), while 64 and 64 pass and leave no middle.
    if (b.x + b.z > s_.size_.x || b.y + b.w > s_.size_.y)
      Fail("Sprite.border", "the borders are wider or taller than the sprite");
  }

 private:
  [[noreturn]] void Fail(const char* field, const std::string& message) const {
    throw content::ContentError(
        content::ContentError::Format(content::DisplayPath(s_.path()), {}, {}, field, message));
  }

  void LoadPng() {
    std::string why;
    auto normal = content::NormalizeContentPath(s_.texture, &why);
    if (!normal) Fail("Sprite.texture", why);
    const std::string shown = content::DisplayPath(*normal);
    if (!content::ContentFileExists(*normal)) Fail("Sprite.texture", shown + ": no such file");
    png_image image;
    // libpng's simplified read wants the struct zeroed and its version set before the begin call,
    // which reads the header; the pixels come with the finish call below.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    const std::string file = content::ContentFile(*normal).string();
    if (!png_image_begin_read_from_file(&image, file.c_str()))
      Fail("Sprite.texture", shown + ": not a readable PNG (" + image.message + ")");
    // Asks for four 8-bit channels whatever the file stores. Must be set before
    // PNG_IMAGE_ROW_STRIDE, which derives the row length from it.
    image.format = PNG_FORMAT_RGBA;
    // Tested before the pixels are allocated: at four bytes each, 8192 × 8192 already takes 256
    // MiB.
    if (image.width == 0 || image.height == 0 || image.width > 8192 || image.height > 8192) {
      // Fail() throws, so libpng's read state has to be released first.
      png_image_free(&image);
      Fail("Sprite.texture", shown + ": unsupported image size");
    }
    auto bitmap = std::make_shared<Bitmap>(Bitmap::Format::RGBA8, static_cast<int>(image.width),
                                           static_cast<int>(image.height));
    // A negative row stride fills the buffer bottom row first, as the bitmap keeps its rows.
    const auto stride = -static_cast<png_int_32>(PNG_IMAGE_ROW_STRIDE(image));
    if (!png_image_finish_read(&image, nullptr, bitmap->MutablePixels().data(), stride, nullptr)) {
      const std::string message = image.message;
      png_image_free(&image);
      Fail("Sprite.texture", shown + ": not a readable PNG (" + message + ")");
    }
    s_.bitmap_ = std::move(bitmap);
  }

  // The icon glyph at iconSize pixels, centred in an iconSize square.
  void DrawIcon() {
    if (s_.iconSize <= 0 || s_.iconSize > kMaxIconSize)
      Fail("Sprite.iconSize", "must be between 1 and " + std::to_string(kMaxIconSize));
    Font& icons = Font::Icons();
    const char32_t codepoint = icons.CodepointForName(s_.icon);
    if (codepoint == 0)
      Fail("Sprite.icon", icons.ok() ? "unknown icon \"" + s_.icon + "\""
                                     : "unknown icon \"" + s_.icon + "\": the icon font content/fonts/Icons.json did not load");
    const Glyph& g = icons.GetGlyph(codepoint, s_.iconSize);
    if (!g.valid) Fail("Sprite.icon", "the icon font has no glyph for \"" + s_.icon + "\"");
    const int n = s_.iconSize;
    auto bitmap = std::make_shared<Bitmap>(Bitmap::Format::Alpha8, n, n);
    // Measured only after GetGlyph(), which may rasterise the glyph and so change the atlas that
    // the UVs refer to.
    const Bitmap& atlas = icons.atlas();
    // Back from UVs to whole atlas pixels: 0.25 in an atlas 512 wide is column 128. Rounding
    // matters, since a plain cast would cut a product of 127.9999 to 127.
    const int ax = static_cast<int>(std::lround(g.uvMin.x * static_cast<float>(atlas.width())));
    const int ay = static_cast<int>(std::lround(g.uvMin.y * static_cast<float>(atlas.height())));
    // The clamp keeps the offsets below from going negative and the copy inside the square. With n
    // = 128, a glyph 101 wide gets ox = 27 / 2 = 13, leaving 14 columns on its right; one 140 wide
    // is cut to 128.
    const int w = std::min(static_cast<int>(g.size.x), n), h = std::min(static_cast<int>(g.size.y), n);
    const int ox = (n - w) / 2, oy = (n - h) / 2;
    auto& dst = bitmap->MutablePixels();
    const auto& src = atlas.pixels();
    for (int y = 0; y < h; ++y)
      std::memcpy(dst.data() + static_cast<std::size_t>(oy + y) * static_cast<std::size_t>(n) + static_cast<std::size_t>(ox),
                  src.data() + static_cast<std::size_t>(ay + y) * static_cast<std::size_t>(atlas.width()) +
                      static_cast<std::size_t>(ax),
                  static_cast<std::size_t>(w));
    s_.bitmap_ = std::move(bitmap);
  }

  Sprite& s_;
};

Sprite::Sprite() = default;
Sprite::~Sprite() = default;

const content::FieldTable& Sprite::Fields() {
  using namespace content;
  static const auto table = FieldTable::Of<Sprite>({
      HELI_FIELD(Sprite, texture),
      HELI_FIELD(Sprite, icon),
      HELI_FIELD(Sprite, iconSize),
      Field("border", &Sprite::border_),
  });
  return table;
}

void Sprite::OnLoaded() { SpriteLoader(*this).Load(); }

std::unique_ptr<Sprite> Sprite::FromBitmap(std::shared_ptr<Bitmap> bitmap) {
  auto s = std::make_unique<Sprite>();
  // Read before the move below empties the pointer. A null bitmap leaves the size at zero.
  if (bitmap) s->size_ = {static_cast<float>(bitmap->width()), static_cast<float>(bitmap->height())};
  s->bitmap_ = std::move(bitmap);
  return s;
}

const Bitmap* Sprite::bitmap() const { return bitmap_.get(); }

void RegisterUiAssets() {
  auto& r = content::ComponentRegistry::Instance();
  r.RegisterAsset<Font>();
  r.RegisterAsset<Sprite>();
  // Font and PNG files named directly as assets: { "asset": "fonts/Extra.ttf" }, { "asset": "sprites/dot.png" }.
  auto font = [](const std::string& contentPath, const std::string&) -> std::unique_ptr<Asset> {
    auto f = std::make_unique<Font>();
    f->SetPath(contentPath);
    f->file = contentPath;
    f->OnLoaded();
    return f;
  };
  for (const char* ext : {".ttf", ".otf"}) r.RegisterAssetLoader(ext, font);
  r.RegisterAssetLoader(".png", [](const std::string& contentPath, const std::string&) -> std::unique_ptr<Asset> {
    auto s = std::make_unique<Sprite>();
    // Fail() puts path() in its message, so the path is set before OnLoaded(). The icon stays
    // empty, which lets the one-source check in Load() pass.
    s->SetPath(contentPath);
    s->texture = contentPath;
    s->OnLoaded();
    return s;
  });
}

}  // namespace engine::ui

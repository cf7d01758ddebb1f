// Fonts through FreeType: one face per asset, glyphs rasterised on first use (per code point, pixel
// size and outline width) into one Alpha8 atlas packed in shelves; the atlas doubles when full.
#include "engine/ui/Font.h"

#include "engine/content/Content.h"
#include "engine/content/ContentError.h"
#include "engine/content/FieldTable.h"
#include "engine/core/Log.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_STROKER_H

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <unordered_map>
#include <vector>

namespace engine::ui {

namespace fs = std::filesystem;

namespace {

constexpr int kInitialAtlas = 512;
constexpr int kMaxAtlas = 4096;
constexpr int kMaxPixelSize = 1024;
constexpr int kMaxOutline = 64;

// A content path, or an absolute path into the system's font folders: /usr/share/fonts/ and the
// per-package folders /usr/share/fonts-<package>/ (where icon fonts keep their codepoints files).
std::optional<fs::path> ResolveFontPath(const std::string& file, std::string& error) {
  if (file.empty()) {
    error = "no file given";
    return std::nullopt;
  }
  const fs::path p(file);
  if (p.is_absolute()) {
    const fs::path normal = p.lexically_normal();
    std::vector<std::string> parts;
    for (const auto& part : normal) parts.push_back(part.string());
    const bool fontFolder =
        parts.size() >= 5 && parts[1] == "usr" && parts[2] == "share" &&
        (parts[3] == "fonts" || (parts[3].size() > 6 && parts[3].compare(0, 6, "fonts-") == 0));
    if (!fontFolder) {
      error = "\"" + file + "\" is neither under content/ nor under /usr/share/fonts";
      return std::nullopt;
    }
    return normal;
  }
  auto contentPath = content::NormalizeContentPath(file, &error);
  if (!contentPath) return std::nullopt;
  return content::ContentFile(*contentPath);
}

std::string Shown(const std::string& file) {
  return fs::path(file).is_absolute() ? file : content::DisplayPath(file);
}

struct AtlasRect {
  int x = 0, y = 0, w = 0, h = 0;
};

struct CachedGlyph {
  Glyph glyph;
  AtlasRect rect;
};

std::uint64_t GlyphKey(char32_t codepoint, int pixelSize, int outline) {
  return static_cast<std::uint64_t>(codepoint) | (static_cast<std::uint64_t>(pixelSize) << 21) |
         (static_cast<std::uint64_t>(outline) << 32);
}

const Glyph& Missing() {
  static const Glyph g{};
  return g;
}

}  // namespace

struct Font::Impl {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  FT_Stroker stroker = nullptr;
  int currentSize = 0;
  Bitmap atlas{Bitmap::Format::Alpha8, kInitialAtlas, kInitialAtlas};
  struct Shelf {
    int y, height, x;
  };
  std::vector<Shelf> shelves;
  int nextShelfY = 0;
  bool full = false;  // the atlas reached its largest size and has no room left
  std::unordered_map<std::uint64_t, CachedGlyph> glyphs;
  std::unordered_map<std::uint64_t, float> kerning;
  std::unordered_map<std::string, char32_t> names;

  ~Impl() { Close(); }
  void Close() {
    if (stroker) FT_Stroker_Done(stroker);
    if (face) FT_Done_Face(face);
    if (library) FT_Done_FreeType(library);
    stroker = nullptr;
    face = nullptr;
    library = nullptr;
    currentSize = 0;
  }

  bool SetSize(int pixelSize) {
    if (pixelSize == currentSize) return true;
    if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelSize)) != 0) return false;
    currentSize = pixelSize;
    return true;
  }

  // A place for a w × h rectangle: the lowest fitting shelf, else a new shelf, else a grown atlas.
  bool Place(int w, int h, int& x, int& y) {
    for (;;) {
      Shelf* best = nullptr;
      for (Shelf& s : shelves)
        if (h <= s.height && s.x + w <= atlas.width() && s.height <= h + h / 3 + 2 &&
            (!best || s.height < best->height))
          best = &s;
      if (best) {
        x = best->x;
        y = best->y;
        best->x += w;
        return true;
      }
      if (nextShelfY + h <= atlas.height() && w <= atlas.width()) {
        shelves.push_back({nextShelfY, h, w});
        x = 0;
        y = nextShelfY;
        nextShelfY += h;
        return true;
      }
      if (!Grow()) return false;
    }
  }

  bool Grow() {
    const int w = atlas.width(), h = atlas.height();
    if (w >= kMaxAtlas && h >= kMaxAtlas) return false;
    if (w <= h)
      atlas.Resize(std::min(w * 2, kMaxAtlas), h);
    else
      atlas.Resize(w, std::min(h * 2, kMaxAtlas));
    // Texture coordinates are fractions of the atlas: every cached glyph's change with its size.
    for (auto& [key, cached] : glyphs) SetUv(cached);
    return true;
  }

  void SetUv(CachedGlyph& c) const {
    const float W = static_cast<float>(atlas.width()), H = static_cast<float>(atlas.height());
    c.glyph.uvMin = {static_cast<float>(c.rect.x) / W, static_cast<float>(c.rect.y) / H};
    c.glyph.uvMax = {static_cast<float>(c.rect.x + c.rect.w) / W, static_cast<float>(c.rect.y + c.rect.h) / H};
  }

  // Copies a FreeType bitmap (top row first, or bottom first for a negative pitch) into the atlas,
  // whose rows run bottom-up.
  void Blit(const FT_Bitmap& b, int x0, int y0) {
    const int w = static_cast<int>(b.width), h = static_cast<int>(b.rows);
    auto& px = atlas.MutablePixels();
    for (int r = 0; r < h; ++r) {
      const unsigned char* src = b.pitch >= 0 ? b.buffer + r * b.pitch : b.buffer + (h - 1 - r) * -b.pitch;
      std::uint8_t* dst = px.data() + static_cast<std::size_t>(y0 + h - 1 - r) * static_cast<std::size_t>(atlas.width()) +
                          static_cast<std::size_t>(x0);
      if (b.pixel_mode == FT_PIXEL_MODE_MONO) {
        for (int c = 0; c < w; ++c) dst[c] = (src[c >> 3] & (0x80 >> (c & 7))) ? 255 : 0;
      } else if (b.pixel_mode == FT_PIXEL_MODE_GRAY) {
        std::memcpy(dst, src, static_cast<std::size_t>(w));
      }
    }
  }
};

Font::Font() : impl_(std::make_unique<Impl>()) {}
Font::~Font() = default;

const content::FieldTable& Font::Fields() {
  using namespace content;
  static const auto table = FieldTable::Of<Font>({
      HELI_FIELD(Font, file),
      HELI_FIELD(Font, codepoints),
  });
  return table;
}

void Font::OnLoaded() {
  auto fail = [&](const char* field, const std::string& message) {
    throw content::ContentError(content::ContentError::Format(content::DisplayPath(path()), {}, {}, field, message));
  };
  std::string why;
  auto resolved = ResolveFontPath(file, why);
  if (!resolved) fail("Font.file", why);
  if (!Open(resolved->string())) fail("Font.file", Shown(file) + ": " + error_);
  if (codepoints.empty()) return;
  auto names = ResolveFontPath(codepoints, why);
  if (!names) fail("Font.codepoints", why);
  std::ifstream in(*names);
  if (!in) fail("Font.codepoints", Shown(codepoints) + ": no such file or not readable");
  // Either "name e8b8" lines or a stylesheet map's "\"name\": e8b8," lines; others are skipped.
  std::string line;
  while (std::getline(in, line)) {
    std::size_t i = line.find_first_not_of(" \t\"");
    if (i == std::string::npos) continue;
    std::size_t end = i;
    while (end < line.size() && (std::isalnum(static_cast<unsigned char>(line[end])) || line[end] == '_')) ++end;
    if (end == i) continue;
    std::string name = line.substr(i, end - i);
    std::size_t h = line.find_first_not_of(" \t\":", end);
    if (h == std::string::npos || h == end) continue;
    std::size_t hend = h;
    while (hend < line.size() && std::isxdigit(static_cast<unsigned char>(line[hend]))) ++hend;
    if (hend == h || hend - h > 6) continue;
    if (hend < line.size() && line[hend] != ',' && line[hend] != ' ' && line[hend] != '\t' && line[hend] != '\r') continue;
    impl_->names.emplace(std::move(name), static_cast<char32_t>(std::stoul(line.substr(h, hend - h), nullptr, 16)));
  }
  if (impl_->names.empty()) fail("Font.codepoints", Shown(codepoints) + ": names no glyphs");
}

namespace {
// The fonts every Text and icon sprite fall back to; a missing one is reported once and then
// draws as nothing (the rest of the screen still draws).
Font& Fallback(const char* contentPath) {
  static std::unordered_map<std::string, std::string> failedAt;  // path → content root it failed under
  static std::unordered_map<std::string, std::unique_ptr<Font>> empty;
  // Asked for by every text each frame: the lookups allocate nothing while the font loads.
  auto failed = failedAt.empty() ? failedAt.end() : failedAt.find(contentPath);
  if (failed == failedAt.end() || failed->second != content::ContentRoot().native()) {
    try {
      return content::LoadAsset<Font>(contentPath);
    } catch (const content::ContentError& e) {
      log::error("{}", e.what());
      failedAt[contentPath] = content::ContentRoot().native();
    }
  }
  auto& f = empty[contentPath];
  if (!f) f = std::make_unique<Font>();
  return *f;
}
}  // namespace

Font& Font::Default() { return Fallback("fonts/Display.json"); }
Font& Font::Icons() { return Fallback("fonts/Icons.json"); }

bool Font::Open(const std::string& absolutePath) {
  impl_->Close();
  error_.clear();
  std::error_code ec;
  if (!fs::is_regular_file(absolutePath, ec)) {
    error_ = "no such file";
    return false;
  }
  if (FT_Init_FreeType(&impl_->library) != 0) {
    error_ = "FreeType could not start";
    return false;
  }
  if (FT_Error e = FT_New_Face(impl_->library, absolutePath.c_str(), 0, &impl_->face); e != 0) {
    impl_->face = nullptr;
    error_ = e == FT_Err_Unknown_File_Format ? "not a font file FreeType can read"
                                             : "cannot be read (FreeType error " + std::to_string(e) + ")";
    impl_->Close();
    return false;
  }
  FT_Select_Charmap(impl_->face, FT_ENCODING_UNICODE);
  FT_Stroker_New(impl_->library, &impl_->stroker);
  return true;
}

bool Font::ok() const { return impl_->face != nullptr; }

const Glyph& Font::GetGlyph(char32_t codepoint, int pixelSize, int outlinePixels) {
  if (!impl_->face) return Missing();
  pixelSize = std::clamp(pixelSize, 1, kMaxPixelSize);
  outlinePixels = std::clamp(outlinePixels, 0, kMaxOutline);
  const std::uint64_t key = GlyphKey(codepoint & 0x1FFFFF, pixelSize, outlinePixels);
  if (auto it = impl_->glyphs.find(key); it != impl_->glyphs.end()) return it->second.glyph;

  CachedGlyph& c = impl_->glyphs[key];
  FT_Face face = impl_->face;
  if (!impl_->SetSize(pixelSize)) return c.glyph;
  const FT_UInt index = FT_Get_Char_Index(face, codepoint);
  if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT) != 0) return c.glyph;
  c.glyph.advance = static_cast<float>(face->glyph->advance.x) / 64.f;
  if (index == 0) return c.glyph;  // no such character: nothing drawn, the advance kept

  FT_Glyph glyph = nullptr;
  if (FT_Get_Glyph(face->glyph, &glyph) != 0) return c.glyph;
  if (outlinePixels > 0 && glyph->format == FT_GLYPH_FORMAT_OUTLINE && impl_->stroker) {
    FT_Stroker_Set(impl_->stroker, outlinePixels * 64, FT_STROKER_LINECAP_ROUND, FT_STROKER_LINEJOIN_ROUND, 0);
    FT_Glyph_StrokeBorder(&glyph, impl_->stroker, 0, 1);
  }
  if (FT_Glyph_To_Bitmap(&glyph, FT_RENDER_MODE_NORMAL, nullptr, 1) != 0) {
    FT_Done_Glyph(glyph);
    return c.glyph;
  }
  const auto* bitmapGlyph = reinterpret_cast<FT_BitmapGlyph>(glyph);
  const FT_Bitmap& b = bitmapGlyph->bitmap;
  const int w = static_cast<int>(b.width), h = static_cast<int>(b.rows);
  c.glyph.valid = true;
  c.glyph.size = {static_cast<float>(w), static_cast<float>(h)};
  c.glyph.bearing = {static_cast<float>(bitmapGlyph->left), static_cast<float>(bitmapGlyph->top)};
  if (w > 0 && h > 0) {
    int x = 0, y = 0;
    // One empty texel around each glyph keeps filtering from bleeding in its neighbours.
    if (impl_->Place(w + 2, h + 2, x, y)) {
      c.rect = {x + 1, y + 1, w, h};
      impl_->Blit(b, c.rect.x, c.rect.y);
      impl_->SetUv(c);
      impl_->atlas.Touch();
    } else {
      c.glyph.valid = false;
      if (!impl_->full) log::warning("{}: the glyph atlas is full ({}²): further glyphs are not drawn",
                                     path().empty() ? std::string("font") : content::DisplayPath(path()), kMaxAtlas);
      impl_->full = true;
    }
  }
  FT_Done_Glyph(glyph);
  return c.glyph;
}

float Font::Kerning(char32_t left, char32_t right, int pixelSize) {
  FT_Face face = impl_->face;
  if (!face || !FT_HAS_KERNING(face)) return 0.f;
  pixelSize = std::clamp(pixelSize, 1, kMaxPixelSize);
  const std::uint64_t key = (static_cast<std::uint64_t>(left & 0x1FFFFF) << 32) |
                            (static_cast<std::uint64_t>(right & 0x1FFFFF) << 11) | static_cast<std::uint64_t>(pixelSize);
  if (auto it = impl_->kerning.find(key); it != impl_->kerning.end()) return it->second;
  float k = 0.f;
  FT_Vector delta{};
  if (impl_->SetSize(pixelSize) &&
      FT_Get_Kerning(face, FT_Get_Char_Index(face, left), FT_Get_Char_Index(face, right), FT_KERNING_DEFAULT, &delta) == 0)
    k = static_cast<float>(delta.x) / 64.f;
  impl_->kerning.emplace(key, k);
  return k;
}

float Font::Ascender(int pixelSize) {
  if (!impl_->face || !impl_->SetSize(std::clamp(pixelSize, 1, kMaxPixelSize))) return 0.8f * static_cast<float>(pixelSize);
  return static_cast<float>(impl_->face->size->metrics.ascender) / 64.f;
}

float Font::Descender(int pixelSize) {
  if (!impl_->face || !impl_->SetSize(std::clamp(pixelSize, 1, kMaxPixelSize))) return -0.2f * static_cast<float>(pixelSize);
  return static_cast<float>(impl_->face->size->metrics.descender) / 64.f;
}

float Font::LineHeight(int pixelSize) {
  if (!impl_->face || !impl_->SetSize(std::clamp(pixelSize, 1, kMaxPixelSize))) return static_cast<float>(pixelSize);
  return static_cast<float>(impl_->face->size->metrics.height) / 64.f;
}

char32_t Font::CodepointForName(const std::string& name) {
  auto it = impl_->names.find(name);
  return it == impl_->names.end() ? 0 : it->second;
}

const Bitmap& Font::atlas() const { return impl_->atlas; }

}  // namespace engine::ui

#pragma once
// A font asset: a TrueType/OpenType face read through FreeType, its glyphs rasterised on first use
// into one growing Alpha8 atlas, at the pixel size they are drawn at (text stays crisp at every
// canvas scale because layout asks for size × the canvas scale factor).
//
// Content form: { "type": "engine::ui::Font", "fields": { "file": "fonts/LeagueSpartan-Bold.ttf" } }
// (a path under content/ or an absolute system font path under /usr/share/fonts). A file that is
// missing or unreadable is a content error naming the asset file. An icon font also names its
// codepoints file ("codepoints": lines of a name and a hex code point, or a stylesheet map of
// "name": hex pairs), which may lie in a font package's own folder /usr/share/fonts-<package>/.
#include "engine/content/Asset.h"
#include "engine/core/Math.h"
#include "engine/ui/Bitmap.h"

#include <memory>
#include <string>

namespace engine::content {
class FieldTable;
}

namespace engine::ui {

struct Glyph {
  bool valid = false;   // false: the face has no such character (drawn as nothing, advance kept)
  Vector2 size{0.f};    // bitmap size in pixels
  Vector2 bearing{0.f}; // from the pen position on the baseline to the bitmap's top-left, y up
  float advance = 0.f;  // pen advance in pixels
  Vector2 uvMin{0.f};   // atlas rect (bottom-left, top-right) in 0..1
  Vector2 uvMax{0.f};
};

class Font : public Asset {
 public:
  Font();
  ~Font() override;
  static const content::FieldTable& Fields();
  void OnLoaded() override;

  // The project's default display font (bold), used by a Text that names none.
  static Font& Default();
  // The icon font that sprites of the form { "icon": "settings" } draw from.
  static Font& Icons();

  // Opens a face from a file; false and error() set when it cannot be read.
  bool Open(const std::string& absolutePath);
  bool ok() const;
  const std::string& error() const { return error_; }

  // The glyph of a code point at a pixel size (and optional outline width in pixels),
  // rasterised into the atlas on first use.
  const Glyph& GetGlyph(char32_t codepoint, int pixelSize, int outlinePixels = 0);
  float Kerning(char32_t left, char32_t right, int pixelSize);
  float Ascender(int pixelSize);    // above the baseline, pixels
  float Descender(int pixelSize);   // below the baseline, pixels, negative
  float LineHeight(int pixelSize);  // baseline to baseline at line spacing 1
  // The code point of a named glyph of an icon font ("settings", "replay"); 0 when unknown.
  char32_t CodepointForName(const std::string& name);

  const Bitmap& atlas() const;

  std::string file;        // content field
  std::string codepoints;  // content field, icon fonts: the file that names their glyphs (name, hex code point)

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  std::string error_;
};

}  // namespace engine::ui

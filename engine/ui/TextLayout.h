#pragma once
// Lays a string out in a rectangle with a font: lines broken at '\n' and, when wrapping, at spaces
// (a word longer than the line keeps a line of its own), aligned in nine ways, cut at the bottom
// when the vertical overflow truncates, and with best fit the largest whole size between the
// minimum and the maximum whose lines fit. Glyphs are rasterised at size × pixelScale pixels (the
// canvas scale factor) and placed in canvas units, so text stays crisp at every scale.
#include "engine/core/Math.h"

#include <string_view>
#include <vector>

namespace engine::ui {

class Font;

enum class TextAnchor { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };
enum class HorizontalWrapMode { Wrap, Overflow };
enum class VerticalWrapMode { Truncate, Overflow };

struct TextSettings {
  float fontSize = 14.f;
  float pixelScale = 1.f;
  TextAnchor alignment = TextAnchor::UpperLeft;
  HorizontalWrapMode wrap = HorizontalWrapMode::Wrap;
  VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;
  float lineSpacing = 1.f;
  bool bestFit = false;
  int minSize = 10;
  int maxSize = 40;
  float outlineWidth = 0.f;  // canvas units; 0: no outline
};

struct GlyphQuad {
  Vector2 min{0.f}, max{0.f};      // in the rect's local space
  Vector2 uvMin{0.f}, uvMax{0.f};  // in the font's atlas
  bool outline = false;            // drawn under the glyphs in the outline colour
};

struct TextLayoutResult {
  std::vector<GlyphQuad> quads;  // outline quads first, then the glyphs
  float fontSize = 0.f;          // the size used (best fit's choice)
  int lineCount = 0;             // lines laid out
  int linesShown = 0;            // lines inside the rect (all of them unless truncated)
  bool fits = true;              // every line inside the rect (width too when not wrapping)
  Vector2 extent{0.f};           // width of the widest line, height of the lines shown
};

// Decodes UTF-8; malformed bytes read as U+FFFD.
void DecodeUtf8(std::string_view text, std::vector<char32_t>& out);

// Lays `text` out in `rect` (local space). Reuses `out`'s storage.
void LayoutText(std::string_view text, Font& font, const TextSettings& settings, Vector2 rectMin, Vector2 rectSize,
                TextLayoutResult& out);

}  // namespace engine::ui

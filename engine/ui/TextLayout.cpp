/*
 * Turns UTF-8 text into positioned glyph quads. LayoutText() decodes the string to code points,
 * takes the font's metrics at a whole pixel size, breaks the code points into lines and measures
 * them against the rect; best fit repeats the last three steps for each size it tries. The chosen
 * lines are then aligned and emitted, outline first. Glyphs are measured in pixels and scaled back
 * to canvas units, with y pointing up.
 */
#include "engine/ui/TextLayout.h"

#include "engine/ui/Font.h"

#include <algorithm>
#include <cmath>

namespace engine::ui {

void DecodeUtf8(std::string_view s, std::vector<char32_t>& out) {
  out.clear();
  for (std::size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    // The leading bits of the first byte give the length. A stray continuation byte or an
    // impossible lead gives 0 and, like a sequence cut off by the end of the string, becomes one
    // U+FFFD and is stepped over by a single byte.
    int len = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
    if (len == 0 || i + static_cast<std::size_t>(len) > s.size()) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    // Keeps the payload bits of the lead byte. For C3 A9 the mask is 1F, leaving 3; then 3 << 6 |
    // 29 (hex) is U+00E9.
    char32_t cp = len == 1 ? b : b & (0x7F >> len);
    bool ok = true;
    for (int k = 1; k < len; ++k) {
      const auto c = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
      if ((c & 0xC0) != 0x80) ok = false;
      cp = (cp << 6) | (c & 0x3F);
    }
    out.push_back(ok ? cp : 0xFFFD);
    // After a bad continuation, moves on by one byte so that the byte that broke the sequence is
    // read by itself: C3 41 gives U+FFFD and then "A".
    i += ok ? static_cast<std::size_t>(len) : 1;
  }
}

namespace {

struct Line {
  std::size_t begin, end;  // code point range, trailing spaces excluded
  float width;
};

struct Metrics {
  int px;
  float scale;  // canvas units per pixel
  float ascender, descender, lineHeight;
};

// The pixel size is rounded first and everything derives from it: size 13 at scale 1.5 is 19.5, so
// 20 pixels, which measure as 13.33 canvas units. pixelScale must be above zero. The descender
// counts as negative, so ascender - descender is the height of a line.
Metrics MetricsFor(Font& font, float size, float pixelScale, float lineSpacing) {
  Metrics m;
  m.px = std::max(1, static_cast<int>(std::lround(size * pixelScale)));
  m.scale = 1.f / pixelScale;
  m.ascender = font.Ascender(m.px) * m.scale;
  m.descender = font.Descender(m.px) * m.scale;
  m.lineHeight = font.LineHeight(m.px) * m.scale * lineSpacing;
  return m;
}

// A prev of 0 means the start of a line, where there is nothing to kern against.
float Advance(Font& font, const Metrics& m, char32_t cp, char32_t prev) {
  float a = font.GetGlyph(cp, m.px).advance;
  if (prev) a += font.Kerning(prev, cp, m.px);
  return a * m.scale;
}

void BreakLines(const std::vector<char32_t>& cps, Font& font, const Metrics& m, bool wrap, float maxWidth,
                std::vector<Line>& lines) {
  lines.clear();
  std::size_t start = 0;
  // The <= yields a line even for empty text, and a last empty line after a closing newline: "a\n"
  // makes two.
  while (start <= cps.size()) {
    std::size_t end = start;
    while (end < cps.size() && cps[end] != U'\n') ++end;
    // One paragraph [start, end): greedy breaks at spaces.
    std::size_t lineBegin = start;
    float width = 0.f;
    std::size_t lastSpace = std::string_view::npos;
    float widthAtSpace = 0.f;
    char32_t prev = 0;
    for (std::size_t i = start; i < end; ++i) {
      const float a = Advance(font, m, cps[i], prev);
      if (wrap && cps[i] != U' ' && width + a > maxWidth + 1e-3f && i > lineBegin && lastSpace != std::string_view::npos) {
        lines.push_back({lineBegin, lastSpace, widthAtSpace});
        lineBegin = lastSpace + 1;
        while (lineBegin < end && cps[lineBegin] == U' ') ++lineBegin;
        // Measure again from the new line's start up to i.
        width = 0.f;
        prev = 0;
        for (std::size_t k = lineBegin; k < i; ++k) {
          width += Advance(font, m, cps[k], prev);
          prev = cps[k];
        }
        lastSpace = std::string_view::npos;
        // The loop's ++i brings the same character back. It cannot wrap below zero, as i >
        // lineBegin, nor repeat forever, as lastSpace was just cleared.
        i -= 1;  // place cps[i] again on the new line
        continue;
      }
      if (cps[i] == U' ') {
        // In a run of spaces the width before the first one is kept, so the run adds nothing to
        // the line when aligning.
        if (lastSpace == std::string_view::npos || i != lastSpace + 1) widthAtSpace = width;
        lastSpace = i;
      }
      width += a;
      prev = cps[i];
    }
    // Trailing spaces take no room.
    std::size_t lineEnd = end;
    float w = width;
    prev = 0;
    while (lineEnd > lineBegin && cps[lineEnd - 1] == U' ') --lineEnd;
    if (lineEnd != end) {
      w = 0.f;
      for (std::size_t k = lineBegin; k < lineEnd; ++k) {
        w += Advance(font, m, cps[k], prev);
        prev = cps[k];
      }
    }
    lines.push_back({lineBegin, lineEnd, w});
    start = end + 1;
  }
}

struct Fit {
  int linesShown;
  bool fits;
  float widest;
};

// Line i ends at ascender - descender + i * lineHeight below the top. With 12, -4 and 20 in a rect
// 40 high, the lines end at 16, 36 and 56, so two are shown. Width counts only without wrapping,
// so an overlong word in wrapped text does not make best fit shrink it.
Fit Measure(const std::vector<Line>& lines, const Metrics& m, Vector2 rectSize, bool wrap) {
  Fit f{0, true, 0.f};
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const float bottom = m.ascender - m.descender + static_cast<float>(i) * m.lineHeight;
    if (bottom <= rectSize.y + 1e-3f) f.linesShown = static_cast<int>(i) + 1;
    f.widest = std::max(f.widest, lines[i].width);
  }
  if (f.linesShown < static_cast<int>(lines.size())) f.fits = false;
  if (!wrap && f.widest > rectSize.x + 1e-3f) f.fits = false;
  return f;
}

}  // namespace

void LayoutText(std::string_view text, Font& font, const TextSettings& s, Vector2 rectMin, Vector2 rectSize,
                TextLayoutResult& out) {
  // Kept between calls to avoid allocating, one set per thread.
  static thread_local std::vector<char32_t> cps;
  static thread_local std::vector<Line> lines;
  out.quads.clear();
  DecodeUtf8(text, cps);
  const bool wrap = s.wrap == HorizontalWrapMode::Wrap;
  const float pixelScale = s.pixelScale > 0.f && std::isfinite(s.pixelScale) ? s.pixelScale : 1.f;

  float size = std::max(s.fontSize, 1.f);
  Metrics m = MetricsFor(font, size, pixelScale, s.lineSpacing);
  BreakLines(cps, font, m, wrap, rectSize.x, lines);
  Fit fit = Measure(lines, m, rectSize, wrap);
  if (s.bestFit) {
    // The largest whole size in [minSize, maxSize] that fits; the minimum when none does.
    int lo = std::max(1, std::min(s.minSize, s.maxSize)), hi = std::max(lo, s.maxSize), best = lo;
    // Binary search, relying on smaller sizes fitting whenever a larger one does. If 22 is the
    // largest that fits in 10 to 40, it tries 25, 17, 21, 23 and 22.
    while (lo <= hi) {
      const int mid = (lo + hi) / 2;
      const Metrics mm = MetricsFor(font, static_cast<float>(mid), pixelScale, s.lineSpacing);
      BreakLines(cps, font, mm, wrap, rectSize.x, lines);
      if (Measure(lines, mm, rectSize, wrap).fits) {
        best = mid;
        lo = mid + 1;
      } else {
        hi = mid - 1;
      }
    }
    size = static_cast<float>(best);
    m = MetricsFor(font, size, pixelScale, s.lineSpacing);
    // Break again: the lines are left over from the last size tried, which may not be the best
    // one.
    BreakLines(cps, font, m, wrap, rectSize.x, lines);
    fit = Measure(lines, m, rectSize, wrap);
  }
  out.fontSize = size;
  out.lineCount = static_cast<int>(lines.size());
  out.fits = fit.fits;
  const int shown = s.verticalOverflow == VerticalWrapMode::Truncate ? fit.linesShown : out.lineCount;
  out.linesShown = shown;
  const float blockHeight = shown > 0 ? m.ascender - m.descender + static_cast<float>(shown - 1) * m.lineHeight : 0.f;
  out.extent = Vector2(fit.widest, blockHeight);

  // Relies on the order of TextAnchor, three columns to a row: LowerCenter is 7, so column 1 and
  // row 2.
  const int column = static_cast<int>(s.alignment) % 3, row = static_cast<int>(s.alignment) / 3;
  const float top = rectMin.y + rectSize.y;
  float firstBaseline = top - m.ascender;  // upper
  // In a rect from 0 to 100, a block 36 high has its top at 68 and, with an ascender of 12, its
  // first baseline at 56.
  if (row == 1) firstBaseline = rectMin.y + (rectSize.y + blockHeight) * 0.5f - m.ascender;
  if (row == 2) firstBaseline = rectMin.y + blockHeight - m.ascender;
  const int outlinePx = std::max(0, static_cast<int>(std::lround(s.outlineWidth * pixelScale)));

  // Pass 0 emits the outlines and is skipped without one. All outlines come before any glyph, so
  // no outline covers a neighbouring letter.
  for (int pass = outlinePx > 0 ? 0 : 1; pass < 2; ++pass) {
    const bool outline = pass == 0;
    for (int li = 0; li < shown; ++li) {
      const Line& line = lines[static_cast<std::size_t>(li)];
      float x = rectMin.x;
      if (column == 1) x = rectMin.x + (rectSize.x - line.width) * 0.5f;
      if (column == 2) x = rectMin.x + rectSize.x - line.width;
      const float baseline = firstBaseline - static_cast<float>(li) * m.lineHeight;
      char32_t prev = 0;
      for (std::size_t i = line.begin; i < line.end; ++i) {
        const char32_t cp = cps[i];
        if (prev) x += font.Kerning(prev, cp, m.px) * m.scale;
        const Glyph& g = font.GetGlyph(cp, m.px, outline ? outlinePx : 0);
        // A glyph without pixels, such as a space, emits no quad but still moves the pen below.
        if (g.valid && g.size.x > 0.f && g.size.y > 0.f) {
          GlyphQuad q;
          // bearing.y is the glyph's top above the baseline: 10 with a height of 13 puts the
          // bottom 3 pixels below it.
          q.min = Vector2(x + g.bearing.x * m.scale, baseline + (g.bearing.y - g.size.y) * m.scale);
          q.max = q.min + g.size * m.scale;
          q.uvMin = g.uvMin;
          q.uvMax = g.uvMax;
          q.outline = outline;
          out.quads.push_back(q);
        }
        // The advance of the plain glyph: an outline does not move the pen.
        x += font.GetGlyph(cp, m.px).advance * m.scale;
        prev = cp;
      }
    }
  }
}

}  // namespace engine::ui

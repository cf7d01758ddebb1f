/*
 * Turns a label's string and settings into glyph quads and hands them to the canvas mesh. The
 * setters store their values, several of them limited to a range, and call Changed(); nothing is
 * laid out there. Populate() asks Layout() for the quads, and Layout() runs LayoutText() again
 * only when the version, rect size, canvas scale, font or atlas size differs from the last run.
 * Laying out can make the font's atlas grow, which is why its size is part of both that test and
 * DrawSignature().
 */
#include "engine/ui/Text.h"

#include "engine/content/FieldTable.h"
#include "engine/content/Json.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/ui/Font.h"
#include "engine/ui/UiMeshBuilder.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

// These are the names content files use, so changing a string breaks files that hold it. The
// specialisations have to precede Text::Fields(), which binds properties of these types.
template <>
struct engine::content::EnumNames<engine::ui::TextAnchor> {
  using A = engine::ui::TextAnchor;
  static constexpr EnumName<A> values[] = {
      {A::UpperLeft, "UpperLeft"},       {A::UpperCenter, "UpperCenter"}, {A::UpperRight, "UpperRight"},
      {A::MiddleLeft, "MiddleLeft"},     {A::MiddleCenter, "MiddleCenter"}, {A::MiddleRight, "MiddleRight"},
      {A::LowerLeft, "LowerLeft"},       {A::LowerCenter, "LowerCenter"}, {A::LowerRight, "LowerRight"}};
};
template <>
struct engine::content::EnumNames<engine::ui::VerticalWrapMode> {
  static constexpr EnumName<engine::ui::VerticalWrapMode> values[] = {
      {engine::ui::VerticalWrapMode::Truncate, "Truncate"}, {engine::ui::VerticalWrapMode::Overflow, "Overflow"}};
};

namespace engine::ui {

namespace {
// "wrap": true / false, or "Wrap" / "Overflow".
struct WrapCodec {
  static void Read(HorizontalWrapMode& out, const content::Json& v, content::ReadContext& ctx) {
    if (v.is_boolean()) {
      out = v.get<bool>() ? HorizontalWrapMode::Wrap : HorizontalWrapMode::Overflow;
      return;
    }
    if (v.is_string() && v.get<std::string>() == "Wrap") {
      out = HorizontalWrapMode::Wrap;
      return;
    }
    if (v.is_string() && v.get<std::string>() == "Overflow") {
      out = HorizontalWrapMode::Overflow;
      return;
    }
    ctx.FailExpected(v, "true, false, \"Wrap\" or \"Overflow\"");
  }
  // Gives a boolean in either case: "Overflow" read from a file is written back as false, which
  // Read() maps to the same mode.
  static content::Json Write(const HorizontalWrapMode& w) { return w == HorizontalWrapMode::Wrap; }
};
}  // namespace

const content::FieldTable& Text::Fields() {
  using namespace content;
  static const auto table = FieldTable::Of<Text>(&Graphic::Fields(), {
      Property("text", &Text::text, &Text::SetText),
      Field("font", &Text::font_),
      Property("fontSize", &Text::fontSize, &Text::SetFontSize),
      Property("alignment", &Text::alignment, &Text::SetAlignment),
      Property<WrapCodec>("wrap", &Text::wrap, &Text::SetWrap),
      Property("verticalOverflow", &Text::verticalOverflow, &Text::SetVerticalOverflow),
      Property("bestFit", &Text::bestFit, &Text::SetBestFit),
      Property("minSize", &Text::minSize, &Text::SetMinSize),
      Property("maxSize", &Text::maxSize, &Text::SetMaxSize),
      Property("lineSpacing", &Text::lineSpacing, &Text::SetLineSpacing),
      Property("outlineColor", &Text::outlineColor, &Text::SetOutlineColor),
      Property("outlineWidth", &Text::outlineWidth, &Text::SetOutlineWidth),
  });
  return table;
}

Text::Text() {
  SetRaycastTarget(false);
  SetColor({0.19607843f, 0.19607843f, 0.19607843f, 1.f});
}

void Text::SetText(std::string text) {
  // Code may set the same string every frame; returning here spares the layout.
  if (text == text_) return;
  text_ = std::move(text);
  Changed();
}

Font& Text::font() const {
  if (Font* f = font_.get()) return *f;
  // The default font is looked up once (the lookup builds strings) and held by a Ref, which notices
  // when a reset of the content caches frees it.
  if (Font* f = defaultFont_.get()) return *f;
  Font& f = Font::Default();
  defaultFont_ = Ref<Font>(&f);
  return f;
}

void Text::SetFont(Font* font) {
  font_ = Ref<Font>(font);
  Changed();
}

void Text::SetFontSize(float size) {
  // The finite test comes first because std::max(NaN, 1.f) returns the NaN. So 0.2 becomes 1, and
  // NaN or infinity becomes 14.
  size = std::isfinite(size) ? std::max(size, 1.f) : 14.f;
  if (size == settings_.fontSize) return;
  settings_.fontSize = size;
  Changed();
}
void Text::SetAlignment(TextAnchor a) {
  settings_.alignment = a;
  Changed();
}
void Text::SetWrap(HorizontalWrapMode w) {
  settings_.wrap = w;
  Changed();
}
void Text::SetVerticalOverflow(VerticalWrapMode v) {
  settings_.verticalOverflow = v;
  Changed();
}
void Text::SetBestFit(bool on) {
  settings_.bestFit = on;
  Changed();
}
void Text::SetMinSize(int size) {
  settings_.minSize = std::max(size, 1);
  Changed();
}
void Text::SetMaxSize(int size) {
  settings_.maxSize = std::max(size, 1);
  Changed();
}
void Text::SetLineSpacing(float spacing) {
  settings_.lineSpacing = std::isfinite(spacing) ? spacing : 1.f;
  Changed();
}
void Text::SetOutlineColor(const Color& c) {
  outlineColor_ = c;
  Changed();
}
void Text::SetOutlineWidth(float width) {
  settings_.outlineWidth = std::isfinite(width) ? std::max(width, 0.f) : 0.f;
  Changed();
}

const TextLayoutResult& Text::Layout(float canvasScale) {
  Font& f = font();
  const Rect r = rect();
  auto stale = [&] {
    return laidVersion_ != version_ || laidRect_ != r.size() || laidScale_ != canvasScale || laidFont_ != &f ||
           laidAtlasW_ != f.atlas().width() || laidAtlasH_ != f.atlas().height();
  };
  // An atlas that grows while the glyphs go in moves the earlier glyphs' coordinates: lay out
  // again until it stays (the second pass finds every glyph rasterised already).
  for (int pass = 0; pass < 3 && stale(); ++pass) {
    // Stamped before LayoutText(), so that the atlas size recorded is the one the run began with
    // and growth during it shows below.
    laidVersion_ = version_;
    laidRect_ = r.size();
    laidScale_ = canvasScale;
    laidFont_ = &f;
    laidAtlasW_ = f.atlas().width();
    laidAtlasH_ = f.atlas().height();
    TextSettings s = settings_;
    s.pixelScale = canvasScale;
    LayoutText(text_, f, s, r.min(), r.size(), layout_);
    ++layoutCount_;
    // No atlas is -1 wide, so stale() holds and another pass runs. If the atlas grows from 512 to
    // 1024 wide, a glyph at column 128 moves from u = 0.25 to 0.125, and quads made before the
    // growth would sample the wrong place. Should the third pass grow it too, the -1 stays and the
    // next call lays out again.
    if (laidAtlasW_ != f.atlas().width() || laidAtlasH_ != f.atlas().height()) laidAtlasW_ = -1;
  }
  // Warns at most once per version, so a label that stays too small does not repeat it on every
  // draw. A font that is not ok() gives no warning here.
  if (!layout_.fits && warnedVersion_ != version_ && f.ok()) {
    warnedVersion_ = version_;
    const GameObject& go = gameObject();
    const std::string file = go.scene().path().empty() ? std::string("(scene made in code)") : go.scene().path();
    const bool cut = layout_.linesShown < layout_.lineCount;
    log::warning("{}: {}: Text does not fit its rect ({} x {}) at size {}: {}", file, go.path(), r.width, r.height,
                 layout_.fontSize,
                 cut ? fmt::format("{} of {} lines shown", layout_.linesShown, layout_.lineCount)
                     : std::string("it overflows the rect"));
  }
  return layout_;
}

std::uint64_t Text::DrawSignature() const {
  const Font& f = font();
  // Atlas growth moves UVs while the label itself is unchanged, so its size is mixed in. The
  // remainder is at most 65520 and stays below bit 16, where the height starts; the width starts
  // at bit 40.
  return (Graphic::DrawSignature() * 1099511628211ull) ^
         (static_cast<std::uint64_t>(f.atlas().width()) << 40 | static_cast<std::uint64_t>(f.atlas().height()) << 16 |
          reinterpret_cast<std::uintptr_t>(&f) % 65521u);
}

void Text::Populate(UiMeshBuilder& mesh, float canvasScale) {
  const TextLayoutResult& l = Layout(canvasScale);
  Font& f = font();
  if (l.quads.empty()) return;
  mesh.SetBitmap(&f.atlas());
  const Color fill = DrawColor();
  Color outline = outlineColor_;
  // Lets the outline fade with the text: an outline alpha of 1 under a tint of 0.5 and a colour of
  // 0.8 gives 0.4.
  outline.a *= tint().a * color().a;
  for (const GlyphQuad& q : l.quads) mesh.Quad(q.min, q.max, q.uvMin, q.uvMax, q.outline ? outline : fill);
}

}  // namespace engine::ui

#pragma once
// A text label: a string in a font (Font::Default() when it names none) at a size, aligned in its
// rect, wrapped or not, cut at the bottom or not, optionally fitted between a minimum and maximum
// size, with an optional outline. It is laid out again only when its string, font, size, settings,
// rect or canvas scale changed (or its font's atlas grew). A text that does not fit its rect is
// drawn cut (or overflowing, as set) with one warning naming the scene file and object.
#include "engine/ui/Graphic.h"
#include "engine/ui/TextLayout.h"

#include <string>

namespace engine::ui {

class Font;

class Text final : public Graphic {
 public:
  Text();
  static const content::FieldTable& Fields();

  const std::string& text() const { return text_; }
  void SetText(std::string text);
  // The font drawn with: the one set, else the project's default font.
  Font& font() const;
  void SetFont(Font* font);
  float fontSize() const { return settings_.fontSize; }
  void SetFontSize(float size);  // at least 1
  TextAnchor alignment() const { return settings_.alignment; }
  void SetAlignment(TextAnchor a);
  HorizontalWrapMode wrap() const { return settings_.wrap; }
  void SetWrap(HorizontalWrapMode w);
  VerticalWrapMode verticalOverflow() const { return settings_.verticalOverflow; }
  void SetVerticalOverflow(VerticalWrapMode v);
  bool bestFit() const { return settings_.bestFit; }
  void SetBestFit(bool on);
  int minSize() const { return settings_.minSize; }
  void SetMinSize(int size);
  int maxSize() const { return settings_.maxSize; }
  void SetMaxSize(int size);
  float lineSpacing() const { return settings_.lineSpacing; }
  void SetLineSpacing(float spacing);
  const Color& outlineColor() const { return outlineColor_; }
  void SetOutlineColor(const Color& c);
  float outlineWidth() const { return settings_.outlineWidth; }
  void SetOutlineWidth(float width);  // canvas units, 0 for none

  // The layout as of now (laid out first if anything changed), at the given canvas scale.
  const TextLayoutResult& Layout(float canvasScale);
  // How many times the text was laid out (layout caches are tested by it).
  int layoutCount() const { return layoutCount_; }

  void Populate(UiMeshBuilder& mesh, float canvasScale) override;
  std::uint64_t DrawSignature() const override;

 private:
  std::string text_;
  Ref<Font> font_;
  mutable Ref<Font> defaultFont_;
  TextSettings settings_;
  Color outlineColor_ = Color::black();

  TextLayoutResult layout_;
  // What the layout was made from.
  std::uint32_t laidVersion_ = ~0u;
  Vector2 laidRect_{-1.f};
  float laidScale_ = -1.f;
  int laidAtlasW_ = -1, laidAtlasH_ = -1;
  const Font* laidFont_ = nullptr;
  int layoutCount_ = 0;
  std::uint32_t warnedVersion_ = ~0u;
};

}  // namespace engine::ui

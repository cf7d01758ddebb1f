#pragma once
// A sprite asset: a rectangle of a bitmap with optional 9-slice borders. Either a PNG under
// content/ or one glyph of the icon font, so the game needs no hand-drawn art:
//   { "type": "engine::ui::Sprite", "fields": { "texture": "sprites/panel.png", "border": [24, 24, 24, 24] } }
//   { "type": "engine::ui::Sprite", "fields": { "icon": "settings", "iconSize": 128 } }
// A file that is missing or unreadable, or an unknown icon name, is a content error naming the asset.
#include "engine/content/Asset.h"
#include "engine/core/Math.h"
#include "engine/ui/Bitmap.h"

#include <memory>
#include <string>

namespace engine::content {
class FieldTable;
}

namespace engine::ui {

class Sprite : public Asset {
 public:
  Sprite();
  ~Sprite() override;
  static const content::FieldTable& Fields();
  void OnLoaded() override;

  // A sprite made in code from a bitmap it shares.
  static std::unique_ptr<Sprite> FromBitmap(std::shared_ptr<Bitmap> bitmap);

  const Bitmap* bitmap() const;  // nullptr: not loaded (drawn as plain colour)
  Vector2 uvMin() const { return uvMin_; }
  Vector2 uvMax() const { return uvMax_; }
  Vector2 size() const { return size_; }      // pixels
  Vector4 border() const { return border_; }  // left, bottom, right, top, pixels

  // content fields
  std::string texture;
  std::string icon;
  int iconSize = 128;

 private:
  std::shared_ptr<Bitmap> bitmap_;
  Vector2 uvMin_{0.f};
  Vector2 uvMax_{1.f};
  Vector2 size_{0.f};
  Vector4 border_{0.f};
  friend class SpriteLoader;
};

// Registers the Font and Sprite assets, and loaders for .ttf/.otf/.png files named directly as
// assets, in the component registry. Idempotent.
void RegisterUiAssets();

}  // namespace engine::ui

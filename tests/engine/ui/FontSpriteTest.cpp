// Fonts and sprites: glyphs in the growing atlas (metrics, outlines, coverage where the glyph is,
// texture coordinates kept true when the atlas doubles), icon names, PNG and icon sprites, and the
// content errors of bad font and sprite assets, each naming the asset file.
#include "engine/content/Content.h"
#include "engine/content/ContentError.h"
#include "engine/core/Log.h"
#include "engine/ui/Font.h"
#include "engine/ui/Sprite.h"
#include "tests/support/TempContentFolder.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cmath>
#include <cstring>
#include <numeric>

using namespace engine;
using namespace engine::ui;

namespace {

struct UiAssets : ::testing::Test {
  void SetUp() override { RegisterUiAssets(); }
};

// The coverage bytes of a glyph's atlas rectangle, bottom row first.
std::vector<std::uint8_t> Coverage(const Font& font, const Glyph& g) {
  const Bitmap& a = font.atlas();
  const int x0 = static_cast<int>(std::lround(g.uvMin.x * static_cast<float>(a.width())));
  const int y0 = static_cast<int>(std::lround(g.uvMin.y * static_cast<float>(a.height())));
  const int x1 = static_cast<int>(std::lround(g.uvMax.x * static_cast<float>(a.width())));
  const int y1 = static_cast<int>(std::lround(g.uvMax.y * static_cast<float>(a.height())));
  std::vector<std::uint8_t> out;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) out.push_back(a.pixels()[static_cast<std::size_t>(y * a.width() + x)]);
  return out;
}

int Sum(const std::vector<std::uint8_t>& v) { return std::accumulate(v.begin(), v.end(), 0); }

TEST_F(UiAssets, DefaultFontRastersGlyphsWithMetricsAndOutlines) {
  Font& font = Font::Default();
  ASSERT_TRUE(font.ok()) << font.error();
  const std::uint64_t version = font.atlas().version();
  const Glyph& a = font.GetGlyph(U'A', 40);
  ASSERT_TRUE(a.valid);
  EXPECT_GT(font.atlas().version(), version);  // a new glyph refreshes the GPU copy
  EXPECT_EQ(Coverage(font, a).size(), static_cast<std::size_t>(a.size.x * a.size.y));
  EXPECT_GT(Sum(Coverage(font, a)), 0);
  EXPECT_GT(a.advance, 10.f);
  EXPECT_NEAR(a.bearing.y, a.size.y, 2.f);  // a capital stands on the baseline
  EXPECT_GT(font.Ascender(40), 20.f);
  EXPECT_LT(font.Descender(40), 0.f);
  EXPECT_GE(font.LineHeight(40), font.Ascender(40) - font.Descender(40) - 1.f);
  EXPECT_EQ(&font.GetGlyph(U'A', 40), &a);  // rasterised once
  EXPECT_GT(font.GetGlyph(U'A', 80).size.y, 1.8f * a.size.y);

  const Glyph& outlined = font.GetGlyph(U'A', 40, 3);
  ASSERT_TRUE(outlined.valid);
  EXPECT_NEAR(outlined.size.x, a.size.x + 6.f, 1.5f);
  EXPECT_NEAR(outlined.bearing.x, a.bearing.x - 3.f, 1.f);
  EXPECT_FLOAT_EQ(outlined.advance, a.advance);

  const Glyph& space = font.GetGlyph(U' ', 40);
  EXPECT_TRUE(space.valid);
  EXPECT_GT(space.advance, 0.f);
  const Glyph& absent = font.GetGlyph(char32_t{0xE8B8}, 40);  // a private-use code point it lacks
  EXPECT_FALSE(absent.valid);
}

TEST_F(UiAssets, AtlasDoublesAndKeepsEarlierGlyphsTexturedTrue) {
  Font font;
  ASSERT_TRUE(font.Open("/usr/share/fonts/opentype/league-spartan/LeagueSpartan-Bold.otf")) << font.error();
  const Glyph& first = font.GetGlyph(U'Q', 60);
  const auto before = Coverage(font, first);
  const int width = font.atlas().width(), height = font.atlas().height();
  for (int size = 100; font.atlas().width() == width && font.atlas().height() == height && size < 400; size += 20)
    for (char32_t c = U'A'; c <= U'Z'; ++c) font.GetGlyph(c, size);
  ASSERT_GT(font.atlas().width() * font.atlas().height(), width * height);
  EXPECT_EQ(Coverage(font, first), before);
  EXPECT_EQ(font.atlas().pixels().size(),
            static_cast<std::size_t>(font.atlas().width()) * static_cast<std::size_t>(font.atlas().height()));
}

TEST_F(UiAssets, IconFontNamesItsGlyphs) {
  Font& icons = Font::Icons();
  ASSERT_TRUE(icons.ok()) << icons.error();
  EXPECT_EQ(icons.CodepointForName("settings"), char32_t{0xE8B8});
  for (const char* name : {"replay", "touch_app", "vibration", "attach_money"}) {
    const char32_t cp = icons.CodepointForName(name);
    ASSERT_NE(cp, 0u) << name;
    EXPECT_TRUE(icons.GetGlyph(cp, 64).valid) << name;
  }
  EXPECT_EQ(icons.CodepointForName("no_such_icon"), 0u);
}

void WritePng(const std::filesystem::path& file, int w, int h, const std::vector<std::uint8_t>& rgbaTopFirst) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(w);
  image.height = static_cast<png_uint_32>(h);
  image.format = PNG_FORMAT_RGBA;
  ASSERT_TRUE(png_image_write_to_file(&image, file.c_str(), 0, rgbaTopFirst.data(), 0, nullptr));
}

TEST_F(UiAssets, PngSpriteKeepsRowsBottomUpAndItsBorders) {
  engine::testing::TempContentFolder folder("ui-sprite");
  // 2 × 2: top row red, green; bottom row blue, white half transparent.
  std::filesystem::create_directories(folder.root() / "sprites");
  WritePng(folder.root() / "sprites/quad.png", 2, 2, {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 128});
  folder.Write("sprites/quad.json",
               R"({ "type": "engine::ui::Sprite", "fields": { "texture": "sprites/quad.png", "border": [1, 0, 1, 0] } })");
  auto& s = content::LoadAsset<Sprite>("sprites/quad.json");
  ASSERT_NE(s.bitmap(), nullptr);
  EXPECT_EQ(s.bitmap()->format(), Bitmap::Format::RGBA8);
  EXPECT_EQ(s.size(), Vector2(2, 2));
  EXPECT_EQ(s.border(), Vector4(1, 0, 1, 0));
  const std::vector<std::uint8_t> bottomFirst{0, 0, 255, 255, 255, 255, 255, 128, 255, 0, 0, 255, 0, 255, 0, 255};
  EXPECT_EQ(s.bitmap()->pixels(), bottomFirst);
  // The same file named directly as an asset.
  EXPECT_EQ(content::LoadAsset<Sprite>("sprites/quad.png").bitmap()->pixels(), bottomFirst);
}

TEST_F(UiAssets, IconSpriteIsCentredCoverage) {
  engine::testing::TempContentFolder folder("ui-icon");
  std::filesystem::create_directories(folder.root() / "fonts");
  std::filesystem::copy_file(std::filesystem::path(HELI_SOURCE_DIR) / "content/fonts/Icons.json",
                             folder.root() / "fonts/Icons.json", std::filesystem::copy_options::overwrite_existing);
  folder.Write("sprites/gear.json", R"({ "type": "engine::ui::Sprite", "fields": { "icon": "settings", "iconSize": 64 } })");
  auto& s = content::LoadAsset<Sprite>("sprites/gear.json");
  ASSERT_NE(s.bitmap(), nullptr);
  EXPECT_EQ(s.bitmap()->format(), Bitmap::Format::Alpha8);
  EXPECT_EQ(s.size(), Vector2(64, 64));
  const auto& px = s.bitmap()->pixels();
  EXPECT_EQ(px[0], 0);         // corners are empty
  EXPECT_EQ(px[64 * 64 - 1], 0);
  int left = 0, right = 0;
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) (x < 32 ? left : right) += px[static_cast<std::size_t>(y * 64 + x)];
  EXPECT_GT(left, 0);
  EXPECT_NEAR(static_cast<double>(left) / right, 1.0, 0.15);  // a gear is symmetric about its centre
}

TEST_F(UiAssets, BadFontAndSpriteAssetsAreContentErrorsNamingTheFile) {
  engine::testing::TempContentFolder folder("ui-bad");
  std::filesystem::create_directories(folder.root() / "fonts");
  std::filesystem::copy_file(std::filesystem::path(HELI_SOURCE_DIR) / "content/fonts/Icons.json",
                             folder.root() / "fonts/Icons.json");
  folder.Write("sprites/not.png", "this is no PNG");
  WritePng(folder.root() / "sprites/one.png", 1, 1, {1, 2, 3, 4});
  struct Case {
    const char* file;
    const char* json;
    const char* message;
  } cases[] = {
      {"fonts/missing.json", R"({"type": "engine::ui::Font", "fields": {"file": "fonts/none.ttf"}})",
       "Font.file: content/fonts/none.ttf: no such file"},
      {"fonts/notafont.json", R"({"type": "engine::ui::Font", "fields": {"file": "sprites/not.png"}})",
       "Font.file: content/sprites/not.png: not a font file"},
      {"fonts/outside.json", R"({"type": "engine::ui::Font", "fields": {"file": "/etc/passwd"}})",
       "neither under content/ nor under /usr/share/fonts"},
      {"fonts/escape.json", R"({"type": "engine::ui::Font", "fields": {"file": "/usr/share/fonts/../../../etc/passwd"}})",
       "neither under content/ nor under /usr/share/fonts"},
      {"fonts/leaves.json", R"({"type": "engine::ui::Font", "fields": {"file": "../x.ttf"}})", "leaves content/"},
      {"sprites/missing.json", R"({"type": "engine::ui::Sprite", "fields": {"texture": "sprites/none.png"}})",
       "Sprite.texture: content/sprites/none.png: no such file"},
      {"sprites/corrupt.json", R"({"type": "engine::ui::Sprite", "fields": {"texture": "sprites/not.png"}})",
       "Sprite.texture: content/sprites/not.png: not a readable PNG"},
      {"sprites/icon.json", R"({"type": "engine::ui::Sprite", "fields": {"icon": "no_such_icon"}})",
       "Sprite.icon: unknown icon \"no_such_icon\""},
      {"sprites/both.json", R"({"type": "engine::ui::Sprite", "fields": {"icon": "settings", "texture": "sprites/one.png"}})",
       "not both"},
      {"sprites/none.json", R"({"type": "engine::ui::Sprite", "fields": {}})", "neither a texture nor an icon"},
      {"sprites/border.json", R"({"type": "engine::ui::Sprite", "fields": {"texture": "sprites/one.png", "border": [-1, 0, 0, 0]}})",
       "Sprite.border: borders cannot be negative"},
      {"sprites/wide.json", R"({"type": "engine::ui::Sprite", "fields": {"texture": "sprites/one.png", "border": [1, 0, 1, 0]}})",
       "wider or taller than the sprite"},
      {"sprites/size.json", R"({"type": "engine::ui::Sprite", "fields": {"icon": "settings", "iconSize": 0}})",
       "Sprite.iconSize: must be between 1 and"},
  };
  for (const Case& c : cases) {
    folder.Write(c.file, c.json);
    try {
      content::LoadAsset(c.file);
      ADD_FAILURE() << c.file << " loaded";
    } catch (const content::ContentError& e) {
      const std::string m = e.what();
      EXPECT_EQ(m.rfind(content::DisplayPath(c.file), 0), 0u) << m;
      EXPECT_NE(m.find(c.message), std::string::npos) << m;
    }
  }
}

TEST_F(UiAssets, MissingDefaultFontIsReportedOnceAndDrawsNothing) {
  engine::testing::TempContentFolder folder("ui-nofont");
  log::Capture capture;
  Font& font = Font::Default();
  EXPECT_FALSE(font.ok());
  EXPECT_FALSE(font.GetGlyph(U'A', 30).valid);
  EXPECT_GT(font.LineHeight(30), 0.f);
  EXPECT_EQ(&Font::Default(), &font);
  EXPECT_EQ(capture.count(log::Level::Error, "content/fonts/Display.json"), 1);
}

}  // namespace

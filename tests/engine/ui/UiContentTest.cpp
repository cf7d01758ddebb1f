// Interface elements from content: every component with its fields, a button whose onClick
// toggles an object, the dump's screen rects and camera matrices, and the bad-content cases (a
// zero reference resolution, an event list naming a method that does not exist), each one error
// naming the file and object.
#include "engine/content/ContentError.h"
#include "engine/content/Dump.h"
#include "engine/content/Loader.h"
#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"
#include "tests/engine/ui/UiTestSupport.h"
#include "tests/support/TempContentFolder.h"

namespace engine::ui {
namespace {

class UiContent : public testing::UiWorld {
 protected:
  UiContent() { content::InstallSceneBuilder(world); }
  GameObject& Find(const char* path) { return engine::testing::FindObject(world, path); }
  engine::testing::TempContentFolder folder{"ui-content"};
};

const char* kScene = R"({ "objects": [
  { "name": "Main Camera", "tag": "MainCamera", "position": [0, 0, -10],
    "components": [ { "type": "Camera" } ] },
  { "name": "Canvas", "components": [
      { "type": "Canvas", "sortingOrder": 2 },
      { "type": "CanvasScaler", "referenceResolution": [540, 960], "matchWidthOrHeight": 1 } ],
    "children": [
      { "name": "Panel", "components": [
          { "type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [-40, -40] },
          { "type": "Image", "color": [0, 0, 0, 0.5], "imageType": "Filled", "fillMethod": "Horizontal", "fillAmount": 0.5 },
          { "type": "CanvasGroup", "alpha": 0.8 } ],
        "children": [
          { "name": "FlyButton", "components": [
              { "type": "RectTransform", "anchorMin": [0.5, 0], "anchorMax": [0.5, 0], "pivot": [0.5, 0],
                "anchoredPosition": [0, 50], "sizeDelta": [200, 80] },
              { "type": "Image", "color": [1, 0.8, 0.1, 1] },
              { "type": "Button", "pressedColor": [0.5, 0.5, 0.5, 1],
                "onClick": [ { "ref": "/Canvas/Panel/Title", "method": "SetActive", "arg": false } ] } ] },
          { "name": "Title", "components": [
              { "type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1], "sizeDelta": [0, 100] },
              { "type": "Text", "text": "Rescue!", "fontSize": 60, "alignment": "MiddleCenter", "wrap": false,
                "bestFit": true, "minSize": 20, "maxSize": 80, "outlineColor": [0, 0, 0, 1], "outlineWidth": 2 } ] } ] } ] }
] })";

TEST_F(UiContent, LoadsEveryElementAndAClickTogglesAnObject) {
  folder.Write("scenes/ui.json", kScene);
  world.LoadSceneFileNow("scenes/ui.json");
  Frame();
  // 1080 × 1920 against 540 × 960 matching the height: scale 2, the panel 20 units in from each edge.
  RectTransform& button = *Find("/Canvas/Panel/FlyButton").GetComponent<RectTransform>();
  const Rect r = button.screenRect();
  EXPECT_NEAR(r.x, 340, 1e-3f);
  EXPECT_NEAR(r.y, 140, 1e-3f);
  EXPECT_NEAR(r.width, 400, 1e-3f);
  EXPECT_NEAR(r.height, 160, 1e-3f);
  auto* text = Find("/Canvas/Panel/Title").GetComponent<Text>();
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->alignment(), TextAnchor::MiddleCenter);
  EXPECT_EQ(text->wrap(), HorizontalWrapMode::Overflow);
  EXPECT_FALSE(text->raycastTarget());
  EXPECT_EQ(Find("/Canvas/Panel").GetComponent<Image>()->fillMethod(), FillMethod::Horizontal);
  EXPECT_FLOAT_EQ(Find("/Canvas/Panel").GetComponent<CanvasGroup>()->alpha(), 0.8f);

  const Vector2 centre = button.screenCenter();
  Down(centre);
  EXPECT_EQ(Find("/Canvas/Panel/FlyButton").GetComponent<Image>()->tint(), (Color{0.5f, 0.5f, 0.5f, 1}));
  Up(centre);
  EXPECT_FALSE(Find("/Canvas/Panel/Title").activeSelf()) << "onClick ran SetActive(false)";
}

TEST_F(UiContent, DumpGivesScreenRectsAndCameraMatrices) {
  folder.Write("scenes/ui.json", kScene);
  world.LoadSceneFileNow("scenes/ui.json");
  Frame();
  const content::Json dump = content::DumpScene(world);
  const content::Json* button = nullptr;
  const content::Json* camera = nullptr;
  for (const auto& o : dump["objects"]) {
    if (o["path"] == "/Canvas/Panel/FlyButton") button = &o;
    if (o["path"] == "/Main Camera") camera = &o;
  }
  ASSERT_TRUE(button && camera);
  EXPECT_FALSE(camera->contains("screenRect")) << "only objects under a canvas have one";
  EXPECT_EQ((*button)["screenRect"], content::Json::parse("[340, 140, 400, 160]"));
  const content::Json& fields = (*camera)["components"][0]["fields"];
  EXPECT_EQ(fields["pixelRect"], content::Json::parse("[0, 0, 1080, 1920]"));
  ASSERT_EQ(fields["viewProjection"].size(), 16u);
  // The matrix takes a world point to the pixel the camera's own conversion gives.
  Matrix4x4 vp;
  for (int i = 0; i < 16; ++i) vp[i / 4][i % 4] = fields["viewProjection"][static_cast<std::size_t>(i)].get<float>();
  const Vector3 p(1.5f, -2.f, 4.f);
  const Vector4 clip = vp * Vector4(p, 1.f);
  const Vector2 pixel((clip.x / clip.w * 0.5f + 0.5f) * 1080.f, (clip.y / clip.w * 0.5f + 0.5f) * 1920.f);
  const Vector3 expected = Camera::main()->WorldToScreenPoint(p);
  EXPECT_NEAR(pixel.x, expected.x, 1e-2f);
  EXPECT_NEAR(pixel.y, expected.y, 1e-2f);
}

struct BadCase {
  const char* name;
  const char* component;
  const char* expected;  // part of the one error message
};

class BadUiContent : public UiContent, public ::testing::WithParamInterface<BadCase> {};

TEST_P(BadUiContent, IsOneErrorNamingFileAndObject) {
  folder.Write("scenes/bad.json", std::string(R"({ "objects": [ { "name": "Canvas", "components": [ { "type": "Canvas" } ],
      "children": [ { "name": "Thing", "components": [ { "type": "RectTransform" }, )") +
                                      GetParam().component + " ] } ] } ] }");
  try {
    world.LoadSceneFileNow("scenes/bad.json");
    FAIL() << "no error";
  } catch (const content::ContentError& e) {
    const std::string m = e.what();
    EXPECT_NE(m.find("scenes/bad.json"), std::string::npos) << m;
    EXPECT_NE(m.find("/Canvas/Thing"), std::string::npos) << m;
    EXPECT_NE(m.find(GetParam().expected), std::string::npos) << m;
  }
}

const BadCase kBad[] = {
    {"ZeroReference", R"({ "type": "CanvasScaler", "referenceResolution": [0, 1920] })", "two positive sides"},
    {"MissingMethod", R"({ "type": "Button", "onClick": [ { "ref": "/Canvas", "method": "Explode" } ] })",
     "has no method \"Explode\""},
    {"UnknownAlignment", R"({ "type": "Text", "alignment": "Sideways" })", "Sideways"},
};

INSTANTIATE_TEST_SUITE_P(Table, BadUiContent, ::testing::ValuesIn(kBad),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace engine::ui

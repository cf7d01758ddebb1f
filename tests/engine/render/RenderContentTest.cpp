#include "engine/content/Content.h"
#include "engine/content/ContentError.h"
#include "engine/content/Dump.h"
#include "engine/content/Loader.h"
#include "engine/content/Registry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "engine/render/Animator.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Render.h"
#include "tests/engine/render/RenderTestUtil.h"

#include "tests/support/TempContentFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>

namespace engine {
namespace {

namespace fs = std::filesystem;
using content::Json;

constexpr float kFrameDt = 1.f / 60.f;

// A content folder of its own per test, with the render types registered and a world that builds
// scenes from it.
class RenderContentTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    content::RegisterContentTypes();
    render::RegisterRenderTypes();
    render::RegisterRenderTypes();  // idempotent
  }
  RenderContentTest() {
    content::InstallSceneBuilder(world);
    render::Install(world);
  }
  void Write(const std::string& path, const std::string& text) { folder.Write(path, text); }
  GameObject& Find(const char* path) { return engine::testing::FindObject(world, path); }
  void WriteAssets() {
    Write("materials/Glass.json", R"({ "type": "Material",
        "fields": { "color": [0.5, 0.8, 1, 0.4], "renderMode": "Fade", "keywords": ["_EMISSION"] } })");
    Write("meshes/Tri.json", R"({ "type": "engine::Mesh",
        "fields": { "vertices": [[0, 0, 0], [0, 2, 0], [1, 0, 0]], "triangles": [0, 1, 2] } })");
  }
  Json FieldsOf(const Component& c) { return content::DumpComponent(c)["fields"]; }

  World world;
  engine::testing::TempContentFolder folder{"render-content"};
};

const char* kScene = R"({ "objects": [
  { "name": "Main Camera", "tag": "MainCamera", "position": [0, 10, -20], "rotation": [20, 0, 0],
    "components": [ { "type": "Camera", "fieldOfView": 50, "nearClipPlane": 0.5, "farClipPlane": 300,
                      "backgroundColor": [0.1, 0.2, 0.3, 1], "depth": -1 } ] },
  { "name": "Sun", "rotation": [50, -30, 0],
    "components": [ { "type": "Light", "lightType": "Spot", "color": [1, 0.9, 0.8, 1], "intensity": 1.5,
                      "shadows": "Hard", "spotAngle": 45 } ] },
  { "name": "Heli",
    "components": [
      { "type": "MeshFilter", "mesh": "box" },
      { "type": "MeshRenderer", "material": { "color": [1, 0.5, 0.25, 1], "renderMode": "Cutout" }, "castShadows": false },
      { "type": "Animator", "speed": 2, "clips": [
          { "type": "spin", "target": "./Rotor", "axis": [0, 1, 0], "degreesPerSecond": 720 },
          { "type": "blend", "parameter": "Blend", "target": "./Stick",
            "from": { "position": [0, 0, 0], "rotation": [0, 0, -30] },
            "to": { "position": [0, 1, 0], "rotation": [0, 0, 30], "scale": [2, 2, 2] } } ] } ],
    "children": [ { "name": "Rotor" }, { "name": "Stick" } ] },
  { "name": "Window",
    "components": [ { "type": "MeshFilter", "mesh": { "asset": "meshes/Tri.json" } },
                    { "type": "MeshRenderer", "material": { "asset": "materials/Glass.json" }, "enabled": false } ] },
  { "name": "Crate", "components": [ { "type": "MeshRenderer", "mesh": "box", "color": [1, 0.8, 0.1, 1] } ] }
] })";

TEST_F(RenderContentTest, LoadsEveryComponentAndDumpsTheSameValues) {
  WriteAssets();
  Write("scenes/render.json", kScene);
  world.LoadSceneFileNow("scenes/render.json");

  Camera* cam = Camera::main();
  ASSERT_NE(cam, nullptr);
  EXPECT_EQ(&cam->gameObject(), &Find("/Main Camera"));
  EXPECT_FLOAT_EQ(cam->fieldOfView(), 50);
  EXPECT_FLOAT_EQ(cam->nearClipPlane(), 0.5f);
  EXPECT_FLOAT_EQ(cam->farClipPlane(), 300);
  EXPECT_EQ(cam->backgroundColor(), Color(0.1f, 0.2f, 0.3f, 1));
  EXPECT_FLOAT_EQ(cam->depth(), -1);

  Light& sun = *Find("/Sun").GetComponent<Light>();
  EXPECT_EQ(sun.type(), LightType::Spot);
  EXPECT_EQ(sun.color(), Color(1, 0.9f, 0.8f, 1));
  EXPECT_FLOAT_EQ(sun.intensity(), 1.5f);
  EXPECT_EQ(sun.shadows(), LightShadows::Hard);
  EXPECT_FLOAT_EQ(sun.spotAngle(), 45);

  GameObject& heli = Find("/Heli");
  EXPECT_EQ(heli.GetComponent<MeshFilter>()->mesh(), &Mesh::Primitive(PrimitiveType::Cube));
  MeshRenderer& body = *heli.GetComponent<MeshRenderer>();
  ASSERT_TRUE(body.hasInlineMaterial());
  EXPECT_EQ(body.sharedMaterial()->color(), Color(1, 0.5f, 0.25f, 1));
  EXPECT_EQ(body.sharedMaterial()->renderMode(), RenderMode::Cutout);
  EXPECT_FALSE(body.castShadows());
  EXPECT_TRUE(body.receiveShadows());

  MeshRenderer& window = *Find("/Window").GetComponent<MeshRenderer>();
  EXPECT_FALSE(window.enabled());
  Material& glass = content::LoadAsset<Material>("materials/Glass.json");
  EXPECT_EQ(window.sharedMaterial(), &glass);  // shared, loaded once
  EXPECT_EQ(glass.renderMode(), RenderMode::Fade);
  EXPECT_EQ(glass.renderQueue(), 3000);
  EXPECT_TRUE(glass.IsKeywordEnabled("_EMISSION"));
  EXPECT_TRUE(glass.IsKeywordEnabled("_ALPHABLEND_ON"));
  Mesh* tri = window.mesh();
  ASSERT_NE(tri, nullptr);
  EXPECT_EQ(tri->name(), "Tri");
  EXPECT_VEC_NEAR(tri->bounds().size(), Vector3(1, 2, 0), 1e-6f);
  ASSERT_EQ(tri->normals().size(), 3u);  // recalculated
  EXPECT_VEC_NEAR(tri->normals()[0], Vector3(0, 0, -1), 1e-6f);

  MeshRenderer& crate = *Find("/Crate").GetComponent<MeshRenderer>();  // the short form
  EXPECT_EQ(crate.mesh(), &Mesh::Primitive(PrimitiveType::Cube));
  EXPECT_EQ(crate.sharedMaterial()->color(), Color(1, 0.8f, 0.1f, 1));

  // The animator plays its clips from content.
  Animator& anim = *heli.GetComponent<Animator>();
  ASSERT_EQ(anim.clips().size(), 2u);
  anim.SetFloat("Blend", 0.5f);
  for (int i = 0; i < 5; ++i) world.RunFrame(kFrameDt);
  Transform& rotor = *heli.transform().Find("Rotor");
  Transform& stick = *heli.transform().Find("Stick");
  EXPECT_ROT_NEAR(rotor.localRotation(), math::AngleAxis(720 * 2 * 5 * kFrameDt, {0, 1, 0}), 0.01f);
  EXPECT_VEC_NEAR(stick.localPosition(), Vector3(0, 0.5f, 0), 1e-5f);
  EXPECT_ROT_NEAR(stick.localRotation(), math::Identity(), 0.01f);
  EXPECT_VEC_NEAR(stick.localScale(), Vector3(1.5f), 1e-5f);  // "from" has no scale: the rest pose's

  // The dump shows the values in their content forms (and the camera's derived pixel rect and
  // matrix, checked by the interface tests).
  Json camFields = FieldsOf(*cam);
  EXPECT_EQ(camFields["pixelRect"].size(), 4u);
  EXPECT_EQ(camFields["viewProjection"].size(), 16u);
  camFields.erase("pixelRect");
  camFields.erase("viewProjection");
  EXPECT_EQ(camFields, Json::parse(R"({ "fieldOfView": 50, "nearClipPlane": 0.5, "farClipPlane": 300,
      "backgroundColor": [0.1, 0.2, 0.3, 1], "depth": -1 })"));
  EXPECT_EQ(FieldsOf(sun), Json::parse(R"({ "lightType": "Spot", "color": [1, 0.9, 0.8, 1],
      "intensity": 1.5, "shadows": "Hard", "range": 10, "spotAngle": 45 })"));
  EXPECT_EQ(FieldsOf(*heli.GetComponent<MeshFilter>()), Json::parse(R"({ "mesh": "box" })"));
  EXPECT_EQ(FieldsOf(body), Json::parse(R"({ "material": { "color": [1, 0.5, 0.25, 1], "renderMode": "Cutout" },
      "castShadows": false, "receiveShadows": true, "mesh": null, "color": null })"));
  EXPECT_EQ(FieldsOf(window)["material"], Json::parse(R"({ "asset": "materials/Glass.json" })"));
  EXPECT_EQ(FieldsOf(*Find("/Window").GetComponent<MeshFilter>())["mesh"], Json::parse(R"({ "asset": "meshes/Tri.json" })"));
  EXPECT_EQ(FieldsOf(crate)["color"], Json::parse("[1, 0.8, 0.1, 1]"));
  EXPECT_EQ(FieldsOf(anim)["speed"], 2);
  EXPECT_EQ(FieldsOf(anim)["clips"], Json::parse(R"([
      { "type": "spin", "target": "./Rotor", "axis": [0, 1, 0], "degreesPerSecond": 720 },
      { "type": "blend", "parameter": "Blend", "target": "./Stick",
        "from": { "position": [0, 0, 0], "rotation": [0, 0, -30] },
        "to": { "position": [0, 1, 0], "rotation": [0, 0, 30], "scale": [2, 2, 2] } } ])"));
  EXPECT_EQ(content::DumpFields(glass), Json::parse(R"({ "shader": "Standard", "color": [0.5, 0.8, 1, 0.4],
      "renderMode": "Fade", "renderQueue": 3000, "keywords": ["_ALPHABLEND_ON", "_EMISSION"] })"));
}

TEST_F(RenderContentTest, ADumpedSceneLoadsBackToTheSameDump) {
  WriteAssets();
  Write("scenes/render.json", kScene);
  world.LoadSceneFileNow("scenes/render.json");

  // Rebuild a scene file from the dump: each component's fields flattened beside its type.
  auto rebuild = [](const Json& dumped) {
    Json objects = Json::array();
    for (const Json& o : dumped["objects"]) {
      std::string path = o["path"];
      if (std::count(path.begin(), path.end(), '/') > 1) continue;  // the Heli's children come along below
      Json obj = {{"name", path.substr(1)}, {"tag", o["tag"]}, {"position", o["localPosition"]},
                  {"rotation", o["localRotation"]}, {"components", Json::array()}};
      for (const Json& c : o["components"]) {
        Json comp = c["fields"];
        if (c["type"] == "engine::Light") comp.erase("type");  // "lightType" carries it in scene files
        comp["type"] = c["type"];
        if (c.contains("enabled")) comp["enabled"] = c["enabled"];
        obj["components"].push_back(comp);
      }
      if (path == "/Heli") obj["children"] = Json::parse(R"([{ "name": "Rotor" }, { "name": "Stick" }])");
      objects.push_back(obj);
    }
    return Json{{"objects", objects}};
  };
  auto componentsOf = [](const Json& dumped) {
    Json out = Json::array();
    for (const Json& o : dumped["objects"]) out.push_back({o["path"], o["components"]});
    return out;
  };
  Json first = content::DumpScene(world);
  Write("scenes/again.json", rebuild(first).dump(2));
  world.LoadSceneFileNow("scenes/again.json");
  Json second = content::DumpScene(world);
  EXPECT_EQ(componentsOf(second), componentsOf(first));
}

TEST_F(RenderContentTest, ACloneHasItsOwnInlineMaterialAndAnimatesItsOwnParts) {
  WriteAssets();
  Write("scenes/render.json", kScene);
  world.LoadSceneFileNow("scenes/render.json");
  GameObject& heli = Find("/Heli");
  GameObject& copy = Instantiate(heli);
  MeshRenderer& original = *heli.GetComponent<MeshRenderer>();
  MeshRenderer& cloned = *copy.GetComponent<MeshRenderer>();
  ASSERT_TRUE(cloned.hasInlineMaterial());
  EXPECT_NE(cloned.sharedMaterial(), original.sharedMaterial());
  EXPECT_EQ(cloned.sharedMaterial()->color(), original.sharedMaterial()->color());
  cloned.sharedMaterial()->SetColor(Color::black());
  EXPECT_EQ(original.sharedMaterial()->color(), Color(1, 0.5f, 0.25f, 1));
  // Window's asset material stays shared by a clone.
  GameObject& window2 = Instantiate(Find("/Window"));
  EXPECT_EQ(window2.GetComponent<MeshRenderer>()->sharedMaterial(), Find("/Window").GetComponent<MeshRenderer>()->sharedMaterial());

  heli.GetComponent<Animator>()->SetEnabled(false);
  for (int i = 0; i < 3; ++i) world.RunFrame(kFrameDt);
  EXPECT_ROT_NEAR(copy.transform().Find("Rotor")->localRotation(), math::AngleAxis(720 * 2 * 3 * kFrameDt, {0, 1, 0}), 0.01f);
  EXPECT_ROT_NEAR(heli.transform().Find("Rotor")->localRotation(), math::Identity(), 0.01f);
}

TEST_F(RenderContentTest, ErrorsNameTheFieldAndTheProblem) {
  Write("meshes/Bad.json", R"({ "type": "Mesh", "fields": { "vertices": [[0, 0, 0]], "triangles": [0, 0, 4] } })");
  struct Case {
    const char* component;
    const char* message;
  };
  const Case cases[] = {
      {R"({ "type": "MeshFilter", "mesh": "boxx" })", "MeshFilter.mesh: unknown mesh \"boxx\""},
      {R"({ "type": "MeshFilter", "mesh": 3 })", "MeshFilter.mesh: expected a primitive name"},
      {R"({ "type": "MeshFilter", "mesh": { "asset": "meshes/Bad.json" } })", "Mesh.triangles: index 4 is outside the 1 vertices"},
      {R"({ "type": "MeshRenderer", "material": { "colour": [1, 0, 0, 1] } })", "colour"},
      {R"({ "type": "MeshRenderer", "material": { "renderMode": "Glass" } })", "Glass"},
      {R"({ "type": "Light", "shadows": "Medium" })", "Light.shadows"},
      {R"({ "type": "Animator", "clips": [ { "type": "wobble" } ] })", "unknown clip type \"wobble\""},
      {R"({ "type": "Animator", "clips": [ { "type": "spin", "axis": [0, 1, 0] } ] })", "missing \"degreesPerSecond\""},
      {R"({ "type": "Animator", "clips": [ { "type": "spin", "axis": [0, 0, 0], "degreesPerSecond": 1 } ] })", "axis must not be zero"},
      {R"({ "type": "Animator", "clips": [ { "type": "blend", "parameter": "B", "from": {}, "to": { "pos": [0, 0, 0] } } ] })", "pos"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.component);
    std::string path = "scenes/bad" + std::to_string(n++) + ".json";
    Write(path, std::string(R"({ "objects": [ { "name": "Thing", "components": [ )") + c.component + " ] } ] }");
    try {
      world.LoadSceneFileNow(path);
      ADD_FAILURE() << "loaded without an error";
    } catch (const content::ContentError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace engine

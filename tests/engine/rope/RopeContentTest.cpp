// Ropes in content: every field of Rope, RopeCursor and ParticleAttachment read from a scene, dumped
// back in the same forms and copied by Instantiate; bad particle groups and attachment types are
// content errors naming file, object and field.
#include "tests/engine/rope/RopeTestSupport.h"

#include "engine/content/Content.h"
#include "engine/content/ContentError.h"
#include "engine/content/Dump.h"
#include "engine/content/Loader.h"
#include "engine/content/Registry.h"
#include "engine/core/Scene.h"

#include "tests/support/TempContentFolder.h"
#include <atomic>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace engine::testing {
namespace {

namespace fs = std::filesystem;
using content::Json;

class RopeContentTest : public RopeWorldTest {
 protected:
  RopeContentTest() {
    content::RegisterContentTypes();
    physics::RegisterPhysicsTypes();
    rope::RegisterRopeTypes();
    rope::RegisterRopeTypes();  // idempotent
    content::InstallSceneBuilder(world);
  }
  void Write(const std::string& path, const std::string& text) { folder.Write(path, text); }
  GameObject& Find(const char* path) { return engine::testing::FindObject(world, path); }
  // The content error of loading a scene whose attachment has `field`: `value`.
  std::string AttachmentError(const std::string& field, const std::string& value) {
    Write("scenes/bad.json", R"({ "objects": [
      { "name": "Rope", "components": [ { "type": "Rope" } ] },
      { "name": "Holder",
        "components": [ { "type": "ParticleAttachment", "rope": { "ref": "/Rope" }, ")" + field + R"(": )" + value +
                                 R"( } ] } ] })");
    try {
      world.LoadSceneFileNow("scenes/bad.json");
    } catch (const content::ContentError& e) {
      return e.what();
    }
    return "no error";
  }

  engine::testing::TempContentFolder folder{"rope-content"};
};

const char* kScene = R"({ "objects": [
  { "name": "Heli", "position": [0, 8, 0], "children": [ { "name": "Hook", "position": [0.5, -0.5, 0] } ] },
  { "name": "Load", "position": [0.5, 1, 0],
    "components": [ { "type": "Rigidbody", "mass": 20 }, { "type": "BoxCollider", "size": [0.5, 0.5, 0.5] } ] },
  { "name": "Line", "position": [0, 7.5, 0],
    "components": [
      { "type": "Rope", "resolution": 0.5, "thickness": 0.08, "mass": 2, "stretchCompliance": 0.001,
        "stretchDamping": 250, "damping": 0.3, "start": [0.5, 0, 0], "end": [0.5, -6.25, 0] },
      { "type": "RopeCursor", "cursorMu": 0.25, "direction": false },
      { "type": "ParticleAttachment", "particleGroup": "first", "target": { "ref": "/Heli/Hook" } } ],
    "children": [
      { "name": "End", "components": [ { "type": "ParticleAttachment", "particleGroup": "last",
                                         "target": { "ref": "/Load" }, "attachmentType": "Dynamic" } ] },
      { "name": "Middle", "components": [ { "type": "ParticleAttachment", "rope": { "ref": "/Line" },
                                            "particleGroup": 6 } ] } ] }
] })";

TEST_F(RopeContentTest, SceneFieldsReachTheRopeAndDumpBack) {
  Write("scenes/rope.json", kScene);
  world.LoadSceneFileNow("scenes/rope.json");

  Rope& rope = *Find("/Line").GetComponent<Rope>();
  EXPECT_FLOAT_EQ(rope.resolution(), 0.5f);
  EXPECT_FLOAT_EQ(rope.thickness(), 0.08f);
  EXPECT_FLOAT_EQ(rope.mass(), 2.f);
  EXPECT_FLOAT_EQ(rope.stretchCompliance(), 0.001f);
  EXPECT_FLOAT_EQ(rope.stretchDamping(), 250.f);
  EXPECT_FLOAT_EQ(rope.damping(), 0.3f);
  // Start and end are points of the rope's object: 6.25 long at 0.5 → 13 segments.
  ASSERT_TRUE(rope.isValid());
  EXPECT_EQ(rope.particleCount(), 14);
  EXPECT_NEAR(rope.restLength(), 6.25f, 1e-5f);
  EXPECT_VEC_NEAR(rope.particlePosition(0), Vector3(0.5f, 7.5f, 0.f), 1e-5f);
  EXPECT_VEC_NEAR(rope.particlePositions().back(), Vector3(0.5f, 1.25f, 0.f), 1e-5f);

  auto& cursor = *Find("/Line").GetComponent<RopeCursor>();
  EXPECT_EQ(cursor.rope(), &rope) << "the rope on its own object";
  EXPECT_FLOAT_EQ(cursor.cursorMu(), 0.25f);
  EXPECT_FALSE(cursor.direction());
  EXPECT_EQ(cursor.cursorParticle(), 3);  // round(0.25 × 13)

  auto& top = *Find("/Line").GetComponent<ParticleAttachment>();
  auto& end = *Find("/Line/End").GetComponent<ParticleAttachment>();
  auto& middle = *Find("/Line/Middle").GetComponent<ParticleAttachment>();
  EXPECT_EQ(top.particleGroup(), ParticleGroup::First());
  EXPECT_EQ(top.attachmentType(), AttachmentType::Static);
  EXPECT_EQ(top.target(), &Find("/Heli/Hook").transform());
  EXPECT_EQ(end.rope(), &rope) << "the rope above it";
  EXPECT_EQ(end.particleGroup(), ParticleGroup::Last());
  EXPECT_EQ(end.attachmentType(), AttachmentType::Dynamic);
  EXPECT_EQ(middle.particleGroup(), ParticleGroup::Index(6));
  EXPECT_EQ(middle.target(), nullptr);
  EXPECT_EQ(rope.attachments().size(), 3u);

  Json rf = content::DumpComponent(rope)["fields"];
  EXPECT_EQ(rf["resolution"], 0.5);
  EXPECT_EQ(rf["stretchDamping"], 250);
  EXPECT_EQ(rf["end"], Json::array({0.5, -6.25, 0}));
  EXPECT_EQ(content::DumpComponent(end)["fields"]["particleGroup"], "last");
  EXPECT_EQ(content::DumpComponent(end)["fields"]["attachmentType"], "Dynamic");
  EXPECT_EQ(content::DumpComponent(middle)["fields"]["particleGroup"], 6);
  EXPECT_EQ(content::DumpComponent(top)["fields"]["target"], Json({{"ref", "/Heli/Hook"}}));
  EXPECT_EQ(content::DumpComponent(cursor)["fields"]["direction"], false);

  // It simulates as loaded: the load hangs from the hook.
  Step(200);
  EXPECT_NEAR(Find("/Load").transform().position().x, 0.5f, 0.05f);
  EXPECT_LT(Find("/Load").transform().position().y, 1.25f);
  EXPECT_GT(rope.strain(), 1.1f) << "20 × 9.81 at compliance 0.001";
}

// A copy of the rope's object has its own rope, and its attachments and cursor point to the copy.
TEST_F(RopeContentTest, InstantiatedRopeIsTiedToItsOwnCopy) {
  Write("scenes/rope.json", kScene);
  world.LoadSceneFileNow("scenes/rope.json");
  GameObject& copy = Instantiate(Find("/Line"));
  Step();
  Rope& rope = *copy.GetComponent<Rope>();
  EXPECT_NE(&rope, Find("/Line").GetComponent<Rope>());
  EXPECT_EQ(copy.GetComponent<RopeCursor>()->rope(), &rope);
  EXPECT_EQ(copy.transform().Find("Middle")->gameObject().GetComponent<ParticleAttachment>()->rope(), &rope);
  EXPECT_EQ(rope.attachments().size(), 3u);
  EXPECT_EQ(copy.GetComponent<ParticleAttachment>()->target(), &Find("/Heli/Hook").transform()) << "outside: kept";
  EXPECT_FLOAT_EQ(rope.stretchCompliance(), 0.001f);
}

struct BadField {
  const char* field;
  const char* value;
  const char* says;
};
class BadAttachmentContent : public RopeContentTest, public ::testing::WithParamInterface<BadField> {};

TEST_P(BadAttachmentContent, IsAContentErrorNamingFileObjectAndField) {
  const BadField c = GetParam();
  const std::string error = AttachmentError(c.field, c.value);
  EXPECT_NE(error.find("content/scenes/bad.json:"), std::string::npos) << error;
  EXPECT_NE(error.find("/Holder"), std::string::npos) << error;
  EXPECT_NE(error.find(c.field), std::string::npos) << error;
  EXPECT_NE(error.find(c.says), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(Cases, BadAttachmentContent,
                         ::testing::Values(BadField{"particleGroup", R"("middle")", "unknown particle group \"middle\""},
                                           BadField{"particleGroup", "-1", "out of range"},
                                           BadField{"particleGroup", "2.5", "\"first\", \"last\" or a particle index"},
                                           BadField{"particleGroup", "true", "\"first\", \"last\" or a particle index"},
                                           BadField{"attachmentType", R"("Sticky")", "Sticky"},
                                           BadField{"target", R"({ "ref": "/Nowhere" })", "/Nowhere"}));

}  // namespace
}  // namespace engine::testing

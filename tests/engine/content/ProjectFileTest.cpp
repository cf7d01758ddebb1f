// project.json read through a field table: its errors have the form of every content error
// (file:line:col: project.field: message), unknown keys included.
#include "engine/content/Content.h"
#include "engine/content/ContentError.h"
#include "tests/support/TempContentFolder.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

TEST(ProjectFileTest, BadSettingsAreContentErrorsAtTheirValue) {
  struct Case {
    const char* text;
    const char* error;
  };
  const Case cases[] = {
      {"{\n  \"time\": { \"fixedDeltaTime\": 0 }\n}",
       "content/project.json:2:31: project.time: expected a positive number, got 0"},
      {"{\n  \"time\": { \"fixedStep\": 0.02 }\n}", "content/project.json:2:13: project.time: unknown key \"fixedStep\""},
      // Steps the frame loop cannot run: far too small (no frame would end) or too large.
      {"{\n  \"time\": { \"fixedDeltaTime\": 1e-9 }\n}",
       "content/project.json:2:31: project.time: expected a number from 0.0001 to 0.1, got 1e-09"},
      {"{ \"time\": { \"fixedDeltaTime\": 0.5 } }",
       "content/project.json:1:31: project.time: expected a number from 0.0001 to 0.1, got 0.5"},
      {"{ \"time\": { \"maximumDeltaTime\": 30 } }",
       "content/project.json:1:33: project.time: expected a number from 0.0001 to 1, got 30"},
      {"{ \"scenez\": [] }", "content/project.json:1:3: project.scenez: unknown field"},
      {"{ \"scenes\": [\"../x.json\"] }", "content/project.json:1:14: project.scenes: path \"../x.json\" leaves content/"},
      {"{ \"layers\": { \"40\": \"Far\" } }", "content/project.json:1:15: project.layers: layer \"40\" is not a number from 0 to 31"},
      {"{ \"ignoreCollisions\": [[\"Ghost\", \"Default\"]] }",
       "content/project.json:1:25: project.ignoreCollisions: unknown layer \"Ghost\""},
      {"{ \"physics\": { \"gravity\": [0, -1e9, 0] } }",
       "content/project.json:1:31: project.physics: expected a number from -1000 to 1000, got -1000000000.0"},
      {"{ \"physics\": { \"gravity\": [0, -9.81] } }",
       "content/project.json:1:27: project.physics: expected an array of 3 numbers, got an array of 2"},
      // Bullet steps per fixed step and solver iterations: whole numbers in the solver's range.
      {"{ \"physics\": { \"substeps\": 0 } }",
       "content/project.json:1:28: project.physics: expected a whole number from 1 to 16, got 0"},
      {"{ \"physics\": { \"substeps\": 1.5 } }",
       "content/project.json:1:28: project.physics: expected a whole number from 1 to 16, got 1.5"},
      {"{ \"physics\": { \"solverIterations\": 1000 } }",
       "content/project.json:1:36: project.physics: expected a whole number from 1 to 200, got 1000"},
      {"[]", "content/project.json:1:1: expected an object of fields, got an array"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    engine::testing::TempContentFolder folder("heli-project-file");
    folder.Write("project.json", c.text);
    try {
      engine::content::LoadProjectSettings();
      ADD_FAILURE() << "read without an error";
    } catch (const engine::content::ContentError& e) {
      EXPECT_EQ(std::string(e.what()), c.error);
    }
  }
}

TEST(ProjectFileTest, LayersNamedLaterInTheFileAndDefaultsKept) {
  engine::testing::TempContentFolder folder("heli-project-file");
  folder.Write("project.json", R"({ "ignoreCollisions": [["Rope", 0]], "layers": { "9": "Rope" },
                                    "tags": ["Player"], "time": { "maximumDeltaTime": 0.1 } })");
  const engine::ProjectSettings s = engine::content::LoadProjectSettings();
  EXPECT_EQ(s.ignoreCollisions, (std::vector<std::pair<int, int>>{{9, 0}}));
  EXPECT_EQ(s.layers[0], "Default");
  EXPECT_EQ(s.tags, (std::vector<std::string>{"Untagged", "MainCamera", "Player"}));
  EXPECT_FLOAT_EQ(s.fixedDeltaTime, engine::TimeSettings{}.fixedDeltaTime);
  EXPECT_FLOAT_EQ(s.maximumDeltaTime, 0.1f);
  EXPECT_EQ(s.physicsSubsteps, engine::ProjectSettings{}.physicsSubsteps);
  EXPECT_EQ(s.solverIterations, engine::ProjectSettings{}.solverIterations);
}

TEST(ProjectFileTest, PhysicsStepSettingsRead) {
  engine::testing::TempContentFolder folder("heli-project-file");
  folder.Write("project.json", R"({ "physics": { "substeps": 3, "solverIterations": 7 } })");
  const engine::ProjectSettings s = engine::content::LoadProjectSettings();
  EXPECT_EQ(s.physicsSubsteps, 3);
  EXPECT_EQ(s.solverIterations, 7);
  EXPECT_FLOAT_EQ(s.gravity.y, engine::ProjectSettings{}.gravity.y);
}

// "render": { "scale" } pins the window's render scale, or leaves it to the frame time ("auto", or
// no block); anything else is refused at its value.
TEST(ProjectFileTest, RenderScaleIsANumberFromHalfToOneOrAuto) {
  struct Case {
    const char* text;
    std::optional<float> scale;
    const char* error;  // nullptr: read
  };
  const Case cases[] = {
      {"{}", std::nullopt, nullptr},
      {R"({ "render": { "scale": 0.75 } })", 0.75f, nullptr},
      {R"({ "render": { "scale": 1 } })", 1.f, nullptr},
      {R"({ "render": { "scale": "auto" } })", std::nullopt, nullptr},
      {R"({ "render": {} })", std::nullopt, nullptr},
      {R"({ "render": { "scale": 0.4 } })", std::nullopt,
       "content/project.json:1:24: project.render: expected \"auto\" or a number from 0.5 to 1, got 0.4"},
      {R"({ "render": { "scale": "fast" } })", std::nullopt,
       "content/project.json:1:24: project.render: expected \"auto\" or a number from 0.5 to 1, got \"fast\""},
      {R"({ "render": { "scael": 1 } })", std::nullopt, "content/project.json:1:15: project.render: unknown key \"scael\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    engine::testing::TempContentFolder folder("heli-project-file");
    folder.Write("project.json", c.text);
    try {
      const engine::ProjectSettings s = engine::content::LoadProjectSettings();
      EXPECT_EQ(c.error, nullptr) << "read without an error";
      EXPECT_EQ(s.renderScale, c.scale);
    } catch (const engine::content::ContentError& e) {
      EXPECT_STREQ(e.what(), c.error);
    }
  }
}

}  // namespace

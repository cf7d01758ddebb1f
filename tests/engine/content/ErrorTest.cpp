// Every content error: the file text, and the exact message loading it gives.
#include "TestTypes.h"

#include "engine/content/Content.h"
#include "engine/content/ContentError.h"
#include "engine/content/Json.h"
#include "engine/content/Loader.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;
using namespace engine::content;

// A scene whose object /Heli has one component with one field; the value starts on line 3 at
// column 11 + the field name's length. /Early (a Probe) is built before it, /Other after.
std::string FieldScene(std::string_view field, std::string_view value, std::string_view type = "AllFields") {
  // The value goes in as raw JSON, so a string brings its own quotes; the doubled braces are fmt's
  // way to write single ones. Six spaces put the key at column 7, and `"_speed": ` takes ten
  // characters, so its value starts at 17. A space added on that line would move the columns that
  // the rows below expect.
  return fmt::format(
      "{{ \"objects\": [ {{ \"name\": \"Early\", \"components\": [ {{ \"type\": \"Probe\" }} ] }},\n"
      "  {{ \"name\": \"Heli\", \"components\": [ {{ \"type\": \"{}\",\n"
      "      \"{}\": {} }} ] }},\n"
      "  {{ \"name\": \"Other\", \"components\": [ {{ \"type\": \"Handler\" }} ] }} ] }}\n",
      type, field, value);
}

struct Case {
  const char* what;
  // May be empty: the row for a missing scene writes no file at all.
  std::vector<std::pair<std::string, std::string>> files;  // content path → text
  // The whole text of the exception, compared for equality, so the position in front of it counts
  // as much as the wording.
  std::string message;
  // Last and with a default, so that rows can leave it out; the row for a missing scene names
  // another path.
  std::string scene = "scenes/s.json";
};

using Files = std::vector<std::pair<std::string, std::string>>;
// Puts the text at scenes/s.json, which is both the default scene of a Case and the path
// SceneFolder loads, with further files after it.
Files Scene(std::string text, Files more = {}) {
  more.insert(more.begin(), {"scenes/s.json", std::move(text)});
  return more;
}

// templates/T0.json … T<n-1>.json, each the parent of the next.
Files TemplateChain(int n) {
  // For n = 3, T0 includes T1, T1 includes T2, and T2 has no children, so the chain ends without a
  // loop. Each file is shallow by itself; the depth arises as templates are built inside each
  // other, so it is the limit on objects that is met and not the one on nesting within a file.
  Files files;
  for (int i = 0; i < n; ++i)
    files.push_back({fmt::format("templates/T{}.json", i),
                     i + 1 < n ? fmt::format(R"({{ "name": "T{}", "children": [ {{ "template": "templates/T{}.json" }} ] }})", i, i + 1)
                               : fmt::format(R"({{ "name": "T{}" }})", i)});
  return files;
}

// "/T0/T1/…/T<n-1>".
std::string ChainPath(int n) {
  std::string path;
  // ChainPath(2) is "/T0/T1", and 0 gives an empty string.
  for (int i = 0; i < n; ++i) path += fmt::format("/T{}", i);
  return path;
}

// Valid by itself, so the error comes from using it where another type is wanted.
const std::string kOther = R"({ "type": "OtherConfig", "fields": { "level": 1 } })";

// Positions count from 1 and point at what is wrong: a bad value at the value (3:17 for `_speed`),
// an unknown or repeated key at that key (3:7 for `_sped`), and a lacking key at the object that
// should hold it (1:16 for an object without a name). Columns count characters, not bytes: the
// value after "Ünï" is at 93, where bytes would give 95.
std::vector<Case> Cases() {
  // Rows about the scene's own text append line, column and message to this. Where the fault lies
  // inside an asset or template, the message starts with that file instead, while the object path
  // is still the one in the scene: a bad field in templates/T.json is reported for /Inst, the name
  // the instance has there.
  const std::string at = "content/scenes/s.json:";
  // Some rows also fix which error comes first: a repeated key wins over a wrong kind of value in
  // the same text. In the depth row T0 to T127 fill the 128 levels, so the message names the file
  // of T128 and the path ChainPath(128), which ends in /T127. The row with a NUL byte gives its
  // string a length, because a plain literal would end at that byte.
  return {
      // JSON itself
      {"malformed JSON", Scene("{ \"objects\": [\n  { \"name\": \"A\" }\n}\n"),
       at + "3:1: malformed JSON: syntax error while parsing array - unexpected '}'; expected ']'"},
      {"duplicate key", Scene(R"({ "objects": [ { "name": "A", "name": "B" } ] })"), at + "1:31: duplicate key \"name\""},
      {"duplicate key whose values differ in kind",
       Scene(R"({ "objects": [ { "name": "A", "children": [ { "name": "B", "tag": 1 } ], "children": 5 } ] })"),
       at + "1:74: duplicate key \"children\""},
      {"duplicate key after a value the last one replaces",
       Scene("{ \"objects\": [ { \"name\": \"A\", \"name\": 1 } ],\n  \"objects\": [] }"), at + "1:31: duplicate key \"name\""},
      {"a NUL byte, after which the JSON library would read nothing",
       Scene(std::string("{ \"objects\": [] }\n\0{ junk", 21)), at + "2:1: malformed JSON: a NUL byte"},
      {"a line comment ended by a carriage return",
       Scene("// note\r{ \"objects\": [ { \"name\": 5 } ] }"), at + "1:34: name: expected a string, got a number"},
      {"number out of range", Scene(FieldScene("_speed", "1e999")), at + "3:17: malformed JSON: number overflow parsing '1e999'"},
      {"negative number out of range", Scene(FieldScene("_v3", "[1, -1e400, 3]")),
       at + "3:18: malformed JSON: number overflow parsing '-1e400'"},
      {"comments and UTF-8 count as columns",
       Scene("// a comment\n{ \"objects\": [ { \"name\": \"Ünï\", /* note */ \"components\": [ { \"type\": \"AllFields\", \"_speed\": \"x\" } ] } ] }"),
       at + "2:93: /Ünï: AllFields._speed: expected a number, got a string"},
      // types and fields
      {"unknown component type", Scene("{ \"objects\": [\n  { \"name\": \"Heli\",\n    \"components\": [ { \"type\": \"Nope\" } ] } ] }"),
       at + "3:31: /Heli: unknown component type \"Nope\""},
      {"ambiguous short name", Scene("{ \"objects\": [\n  { \"name\": \"Heli\",\n    \"components\": [ { \"type\": \"Dup\" } ] } ] }"),
       at + "3:31: /Heli: ambiguous component type \"Dup\": test::a::Dup, test::b::Dup"},
      {"unknown field", Scene(FieldScene("_sped", "1")), at + "3:7: /Heli: AllFields._sped: unknown field"},
      {"component without type", Scene(R"({ "objects": [ { "name": "A", "components": [ { "size": 1 } ] } ] })"),
       at + "1:47: /A: component has no \"type\""},
      {"enabled on a component that is not a behaviour", Scene(FieldScene("enabled", "false", "Plain")),
       at + "3:7: /Heli: Plain.enabled: unknown field (\"enabled\" applies to behaviours)"},
      {"a Transform from content", Scene(FieldScene("size", "1", "Transform")),
       at + "2:47: /Heli: engine::Transform cannot be added from content"},
      // value forms
      {"number", Scene(FieldScene("_speed", "\"fast\"")), at + "3:17: /Heli: AllFields._speed: expected a number, got a string"},
      {"boolean", Scene(FieldScene("_flag", "1")), at + "3:16: /Heli: AllFields._flag: expected a boolean, got a number"},
      {"null for a boolean", Scene(FieldScene("_flag", "null")), at + "3:16: /Heli: AllFields._flag: expected a boolean, got null"},
      {"string", Scene(FieldScene("_label", "[1]")), at + "3:17: /Heli: AllFields._label: expected a string, got an array"},
      {"integer", Scene(FieldScene("_count", "1.5")), at + "3:17: /Heli: AllFields._count: expected an integer, got 1.5"},
      {"unsigned", Scene(FieldScene("_mask", "-1")), at + "3:16: /Heli: AllFields._mask: expected a non-negative integer, got -1"},
      {"vector length", Scene(FieldScene("_v3", "[1, 2]")),
       at + "3:14: /Heli: AllFields._v3: expected an array of 3 numbers, got an array of 2"},
      {"vector element", Scene(FieldScene("_v3", "[1, \"2\", 3]")), at + "3:18: /Heli: AllFields._v3: expected a number, got a string"},
      {"colour", Scene(FieldScene("_color", "{}")),
       at + "3:17: /Heli: AllFields._color: expected an array of 3 or 4 numbers, got an object"},
      {"list", Scene(FieldScene("_names", "null")), at + "3:17: /Heli: AllFields._names: expected an array, got null"},
      {"unknown enum name", Scene(FieldScene("_mode", "\"Slow\"")),
       at + "3:16: /Heli: AllFields._mode: unknown value \"Slow\"; expected one of Normal, Fast"},
      {"reference form", Scene(FieldScene("_object", "\"Other\"")),
       at + "3:18: /Heli: AllFields._object: expected {\"ref\": PATH}, got a string"},
      {"scene reference for an asset", Scene(FieldScene("_config", R"({"ref": "/Other"})")),
       at + "3:19: /Heli: AllFields._config: unknown key \"ref\""},
      {"asset reference without its path", Scene(FieldScene("_config", "{}")),
       at + "3:18: /Heli: AllFields._config: expected {\"asset\": PATH}, got an object without \"asset\""},
      {"scene reference without its path", Scene(FieldScene("_object", "{}")),
       at + "3:18: /Heli: AllFields._object: expected {\"ref\": PATH}, got an object without \"ref\""},
      {"event list form", Scene(FieldScene("_onPress", "{}")), at + "3:19: /Heli: AllFields._onPress: expected an array of calls, got an object"},
      // object keys
      {"missing name", Scene(R"({ "objects": [ { "position": [0, 0, 0] } ] })"), at + "1:16: object has no \"name\""},
      {"missing child name", Scene(R"({ "objects": [ { "name": "P", "children": [ {} ] } ] })"), at + "1:45: /P: object has no \"name\""},
      {"unknown object key", Scene(R"({ "objects": [ { "name": "A", "positon": [0, 0, 0] } ] })"), at + "1:31: /A: unknown key \"positon\""},
      {"unknown layer", Scene(R"({ "objects": [ { "name": "A", "layer": "Water" } ] })"), at + "1:40: /A: layer: unknown layer \"Water\""},
      {"unknown tag", Scene(R"({ "objects": [ { "name": "A", "tag": "Boss" } ] })"), at + "1:38: /A: tag: unknown tag \"Boss\""},
      {"placement", Scene(R"({ "objects": [ { "name": "A", "position": [0, 0] } ] })"),
       at + "1:43: /A: position: expected an array of 3 numbers, got an array of 2"},
      // references
      {"path naming no object", Scene(FieldScene("_object", R"({"ref": "/Nobody"})")),
       at + "3:26: /Heli: AllFields._object: \"/Nobody\" names no object"},
      {"relative path above the roots", Scene(FieldScene("_object", R"({"ref": "../../Other"})")),
       at + "3:26: /Heli: AllFields._object: \"../../Other\" names no object"},
      {"object without the component", Scene(FieldScene("_probe", R"({"ref": "/Other"})")),
       at + "3:25: /Heli: AllFields._probe: \"/Other\" has no Probe"},
      {"named component of another type", Scene(FieldScene("_probe", R"({"ref": "/Heli", "component": "AllFields"})")),
       at + "3:47: /Heli: AllFields._probe: AllFields is not a Probe"},
      {"named component absent", Scene(FieldScene("_probe", R"({"ref": "/Heli", "component": "Handler"})")),
       at + "3:47: /Heli: AllFields._probe: \"/Heli\" has no Handler"},
      {"named component unknown", Scene(FieldScene("_any", R"({"ref": "/Heli", "component": "Nope"})")),
       at + "3:45: /Heli: AllFields._any: unknown component type \"Nope\""},
      {"event method unknown", Scene(FieldScene("_onPress", R"([{"ref": "/Other", "method": "Fly"}])")),
       at + "3:48: /Heli: AllFields._onPress: GameObject has no method \"Fly\""},
      {"event argument missing", Scene(FieldScene("_onPress", R"([{"ref": "/Other", "component": "Handler", "method": "Add"}])")),
       at + "3:20: /Heli: AllFields._onPress: Handler.Add needs an \"arg\" (a number)"},
      // files and paths
      {"asset path leaving content", Scene(FieldScene("_config", R"({"asset": "../secret.json"})")),
       at + "3:28: /Heli: AllFields._config: path \"../secret.json\" leaves content/"},
      {"absolute asset path", Scene(FieldScene("_config", R"({"asset": "/etc/passwd"})")),
       at + "3:28: /Heli: AllFields._config: path \"/etc/passwd\" leaves content/"},
      {"template path leaving content", Scene(R"({ "objects": [ { "template": "configs/../../t.json", "name": "T" } ] })"),
       at + "1:30: path \"configs/../../t.json\" leaves content/"},
      {"missing asset file", Scene(FieldScene("_config", R"({"asset": "configs/Missing.json"})")),
       at + "3:28: /Heli: AllFields._config: no such file content/configs/Missing.json"},
      {"missing template file", Scene(R"({ "objects": [ { "template": "templates/None.json", "name": "T" } ] })"),
       at + "1:30: no such file content/templates/None.json"},
      {"missing scene file", {}, "content/scenes/none.json: no such file", "scenes/none.json"},
      {"asset of another type", Scene(FieldScene("_config", R"({"asset": "configs/Other.json"})"), {{"configs/Other.json", kOther}}),
       at + "3:28: /Heli: AllFields._config: configs/Other.json is a OtherConfig, not a TestConfig"},
      {"template given for a configuration",
       Scene(FieldScene("_config", R"({"asset": "templates/T.json"})"), {{"templates/T.json", R"({ "name": "T" })"}}),
       at + "3:28: /Heli: AllFields._config: templates/T.json is a Prefab, not a TestConfig"},
      {"unknown asset type",
       Scene(FieldScene("_config", R"({"asset": "configs/U.json"})"), {{"configs/U.json", R"({ "type": "Nope", "fields": {} })"}}),
       "content/configs/U.json:1:11: unknown asset type \"Nope\""},
      {"error inside an asset file",
       Scene(FieldScene("_config", R"({"asset": "configs/Bad.json"})"),
             {{"configs/Bad.json", R"({ "type": "TestConfig", "fields": { "speed": "fast" } })"}}),
       "content/configs/Bad.json:1:46: TestConfig.speed: expected a number, got a string"},
      // templates
      {"template including itself",
       Scene(R"({ "objects": [ { "template": "templates/Loop.json" } ] })",
             {{"templates/Loop.json", "{ \"name\": \"Loop\",\n  \"children\": [ { \"template\": \"templates/Loop.json\" } ] }"}}),
       "content/templates/Loop.json:2:31: /Loop: template templates/Loop.json includes itself: "
       "templates/Loop.json → templates/Loop.json"},
      {"template including itself through another",
       Scene(R"({ "objects": [ { "template": "templates/A.json" } ] })",
             {{"templates/A.json", R"({ "name": "A", "children": [ { "template": "templates/B.json" } ] })"},
              {"templates/B.json", "{ \"name\": \"B\",\n  \"children\": [ { \"template\": \"templates/A.json\" } ] }"}}),
       "content/templates/B.json:2:31: /A/B: template templates/A.json includes itself: "
       "templates/A.json → templates/B.json → templates/A.json"},
      {"error inside a template names the template file",
       Scene(R"({ "objects": [ { "template": "templates/T.json", "name": "Inst" } ] })",
             {{"templates/T.json", "{ \"name\": \"T\",\n  \"components\": [ { \"type\": \"Probe\", \"_value\": \"many\" } ] }"}}),
       "content/templates/T.json:2:48: /Inst: Probe._value: expected an integer, got a string"},
      {"reference leaving its template",
       Scene(R"({ "objects": [ { "name": "Outside" }, { "template": "templates/T.json", "name": "Inst" } ] })",
             {{"templates/T.json", R"({ "name": "T", "components": [ { "type": "Refs", "a": { "ref": "../Outside" } } ] })"}}),
       "content/templates/T.json:1:64: /Inst: Refs.a: \"../Outside\" leaves the template"},
      {"override of an unknown field",
       Scene("{ \"objects\": [ { \"template\": \"templates/T.json\", \"name\": \"Inst\",\n  \"overrides\": [\n"
             "    { \"path\": \"\", \"component\": \"Probe\", \"field\": \"_valu\", \"value\": 1 } ] } ] }",
             {{"templates/T.json", R"({ "name": "T", "components": [ { "type": "Probe" } ] })"}}),
       at + "3:50: /Inst: Probe._valu: unknown field"},
      {"templates inside templates deeper than the object limit", Scene(R"({ "objects": [ { "template": "templates/T0.json" } ] })", TemplateChain(200)),
       "content/templates/T128.json:1:1: " + ChainPath(128) + ": objects nested deeper than 128 levels"},
      {"override path naming no object",
       Scene("{ \"objects\": [ { \"template\": \"templates/T.json\", \"name\": \"Inst\",\n  \"overrides\": [\n"
             "    { \"path\": \"Nope\", \"component\": \"Probe\", \"field\": \"_value\", \"value\": 1 } ] } ] }",
             {{"templates/T.json", R"({ "name": "T", "components": [ { "type": "Probe" } ] })"}}),
       at + "3:15: /Inst: overrides: \"Nope\" names no object in the template"},
  };
}

// For each row this writes a folder, makes it the content root and loads the scene in a new world.
// The load has to throw the exact message, leave no events behind and still let the world run a
// frame.
TEST(ContentErrorTest, EachErrorHasItsExactMessage) {
  // The rows use component types such as Probe and AllFields from the tests' own registration, so
  // it has to come before the first load.
  test::RegisterTestTypes();
  int index = 0;
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.what);
    // The counter gives each row a root of its own, so files that share a name across rows, such
    // as templates/T.json, stay apart. The process id does the same for test runs side by side.
    fs::path root = fs::temp_directory_path() / fmt::format("heli-content-errors-{}-{}", ::getpid(), index++);
    fs::remove_all(root);
    for (const auto& [path, text] : c.files) {
      fs::create_directories((root / path).parent_path());
      // Binary mode writes the bytes unchanged, which the rows with a carriage return and a NUL
      // byte need. The unnamed stream closes at the end of the statement, before the load.
      std::ofstream(root / path, std::ios::binary) << text;
    }
    // The loop makes no folder for a row without files, so the root is made here too; for the
    // other rows this does nothing.
    fs::create_directories(root);
    SetContentRoot(root);
    // The event list is shared between tests and rows, so it is emptied for the check below to see
    // this load alone.
    test::Events().clear();
    {
      // Lives in the inner block, so the world is gone before its content folder is removed.
      engine::World world;
      InstallSceneBuilder(world);
      try {
        world.LoadSceneFileNow(c.scene);
        ADD_FAILURE() << "loaded without an error";
      } catch (const ContentError& e) {
        // One side is a std::string, so this compares text and not pointers. A column that is off
        // by one fails the row.
        EXPECT_EQ(e.what(), c.message);
      }
      // FieldScene puts /Early ahead of the faulty object, so a loader that woke objects while it
      // was still building could leave events here.
      EXPECT_EQ(test::Events(), std::vector<std::string>{}) << "nothing of a failed load wakes up";
      // The world has to stay usable after the failure, and objects left over from the load would
      // get their frame here.
      world.RunFrame(1.f / 60);
    }
    fs::remove_all(root);
  }
  // The last row's folder has been deleted, so the root must not stay on it for the next test.
  SetContentRoot(test::DataDir());
}

TEST(ContentErrorTest, InstantiatingAMissingTemplateIsAContentError) {
  test::RegisterTestTypes();
  SetContentRoot(test::DataDir());
  engine::World world;
  // Checks the exception's type alone; the call below checks the text as well.
  EXPECT_THROW(InstantiateTemplate("templates/None.json"), ContentError);
  try {
    InstantiateTemplate("../outside.json");
    ADD_FAILURE() << "no error";
  } catch (const ContentError& e) {
    // No file or position stands in front, because the path came from a C++ call and not from a
    // content file. In the table the same words follow a line and column.
    EXPECT_STREQ(e.what(), "path \"../outside.json\" leaves content/");
  }
}

// Loads scenes/s.json from a content folder holding `files`; the error message, or "" when it loads.
struct SceneFolder {
  // Set before the constructor's body runs, which already needs it. Next() gives a new name each
  // time, since one test may make several folders.
  fs::path root = fs::temp_directory_path() / fmt::format("heli-content-bad-{}-{}", ::getpid(), Next());
  // The folder and its scenes/ exist even for an empty list, which the FIFO test relies on. The
  // root is set at once, so a file added after construction is found too.
  explicit SceneFolder(const Files& files) {
    fs::remove_all(root);
    fs::create_directories(root / "scenes");
    for (const auto& [path, text] : files) {
      fs::create_directories((root / path).parent_path());
      std::ofstream(root / path, std::ios::binary) << text;
    }
    SetContentRoot(root);
  }
  // The content root is shared by the whole process, so two of these must not overlap: the first
  // to go would take the root away from the other. It goes back to DataDir before the folder is
  // deleted.
  ~SceneFolder() {
    SetContentRoot(test::DataDir());
    fs::remove_all(root);
  }
  // Makes a new world for each call, so one load leaves nothing for the next. With the message as
  // the result, a test can compare a single string for both outcomes; an exception of another type
  // is not caught here and fails the test.
  std::string Load() const {
    engine::World world;
    InstallSceneBuilder(world);
    try {
      world.LoadSceneFileNow("scenes/s.json");
    } catch (const ContentError& e) {
      return e.what();
    }
    return "";
  }
  // Static, as it is called while `root` is being initialised and needs no object. The count runs
  // on across the tests of one process.
  static int Next() {
    static int n = 0;
    return n++;
  }
};

// Where the text opens its (n+1)-th array or object, as line 1's column.
std::string NthOpening(const std::string& text, int n) {
  // `&&` tests the character first, so n goes down at opening brackets alone, and the one that
  // finds it at 0 is the one wanted. In `{ "objects": [`, n = 0 gives 1:1 and n = 1 gives 1:14.
  // Brackets inside strings would count too and line breaks are not followed, so the text must be
  // one line without such strings.
  for (size_t i = 0; i < text.size(); ++i)
    if ((text[i] == '{' || text[i] == '[') && n-- == 0) return fmt::format("1:{}", i + 1);
  // Matches no real position, so a text with too few openings fails the comparison in a readable
  // way.
  return "none";
}

TEST(ContentErrorTest, NestingTooDeepIsAnErrorAtTheLevelPastTheLimit) {
  test::RegisterTestTypes();
  // Far past the limit, so the expected position lies near the start of the text, with thousands
  // of levels still to come.
  constexpr int kDeep = 10000;
  std::string children = "{ \"objects\": [ ";
  // Each round opens two levels, an object and its "children" array, on top of the outer object
  // and "objects". Level 257 is therefore the brace of the 128th object: 2 + 2 × 127 + 1.
  for (int i = 0; i < kDeep; ++i) children += "{ \"name\": \"n\", \"children\": [ ";
  for (int i = 0; i < kDeep; ++i) children += "] } ";
  children += "] }";
  // Arrays also stand where objects belong here, yet the depth is what has to be reported, not the
  // wrong kind of value.
  std::string arrays = "{ \"objects\": " + std::string(kDeep, '[') + std::string(kDeep, ']') + " }";
  const std::string limit = ": arrays and objects nested deeper than 256 levels";
  for (const std::string& text : {children, arrays}) {
    SceneFolder folder(Scene(text));
    // NthOpening counts from 0, so the limit of 256 finds the 257th opening, the first one too
    // deep. Up to there neither text closes a bracket, so the nth opening is also the nth level.
    EXPECT_EQ(folder.Load(), "content/scenes/s.json:" + NthOpening(text, kMaxContentNesting) + limit);
  }
  // The deepest hierarchy one file can hold within the limit, 127 objects inside each other, loads.
  std::string deepest = "{ \"objects\": [ ";
  // The 126 parents bring the depth to 2 + 252 = 254, and the leaf's brace is level 255. One more
  // parent would push the leaf to 257, past the limit.
  for (int i = 0; i < 126; ++i) deepest += "{ \"name\": \"n\", \"children\": [ ";
  deepest += "{ \"name\": \"leaf\" } ";
  for (int i = 0; i < 126; ++i) deepest += "] } ";
  deepest += "] }";
  SceneFolder folder(Scene(deepest));
  EXPECT_EQ(folder.Load(), "");
}

TEST(ContentErrorTest, OnlyRegularFilesOfBoundedSizeAreRead) {
  test::RegisterTestTypes();
  {
    // Holds no scene file, but the constructor has made scenes/, where the FIFO goes.
    SceneFolder folder({});
    ASSERT_EQ(::mkfifo((folder.root / "scenes/s.json").c_str(), 0600), 0);  // reading it would wait forever
    // That Load returns at all is part of the check: the kind of file has to be found out before a
    // read that would block.
    EXPECT_EQ(folder.Load(), "content/scenes/s.json: cannot be read: not a regular file");
  }
  {
    SceneFolder folder(Scene("{}"));
    // Grows the two-byte file to one byte over the limit without the test having to build that
    // much text. The added bytes read as zeros and are no JSON, so getting the size message also
    // shows that the size is judged before the content.
    fs::resize_file(folder.root / "scenes/s.json", kMaxContentFileBytes + 1);
    EXPECT_EQ(folder.Load(), "content/scenes/s.json: cannot be read: larger than 64 MiB");
  }
}

TEST(ContentErrorTest, AReferenceToANameTwoSiblingsShareWarns) {
  test::RegisterTestTypes();
  // Field `a` names a root that exists twice and `b` a child that exists twice, while `c` names a
  // child with no twin and so must stay without a warning.
  SceneFolder folder(Scene(
      "{ \"objects\": [ { \"name\": \"Twin\" }, { \"name\": \"Twin\" },\n"
      "  { \"name\": \"P\", \"children\": [ { \"name\": \"Kid\" }, { \"name\": \"Kid\" }, { \"name\": \"Only\" } ] },\n"
      "  { \"name\": \"Heli\", \"components\": [ { \"type\": \"Refs\", \"a\": { \"ref\": \"/Twin\" }, \"b\": { \"ref\": \"/P/Kid\" },\n"
      "    \"c\": { \"ref\": \"/P/Only\" } } ] } ] }"));
  // Has to exist before Load, since the warnings are logged while the scene is being loaded.
  engine::log::Capture log;
  // An ambiguous name is not an error: the load succeeds and the reference goes to the first
  // match.
  EXPECT_EQ(folder.Load(), "");
  // Without a text this counts warnings of whatever wording, so one for `c` would make it 3.
  EXPECT_EQ(log.count(engine::log::Level::Warning), 2);
  // The column is that of the path string, not of the field: "/Twin" starts at 69, while the key
  // "a" starts at 55.
  EXPECT_EQ(log.count(engine::log::Level::Warning,
                      "content/scenes/s.json:3:69: /Heli: Refs.a: \"/Twin\" is ambiguous: the scene has 2 roots named "
                      "\"Twin\"; the first is used"),
            1);
  // Roots have no parent to name, so the message above speaks of the scene, while this one names
  // /P as the object that holds the twins.
  EXPECT_EQ(log.count(engine::log::Level::Warning,
                      "content/scenes/s.json:3:94: /Heli: Refs.b: \"/P/Kid\" is ambiguous: /P has 2 children named "
                      "\"Kid\"; the first is used"),
            1);
}

}  // namespace

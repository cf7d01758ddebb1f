// Keeps the examples of docs/content-format.md true. Every ```json / ```jsonc block of the page is
// one of:
//   file=PATH          a whole content file: written into a content folder of the test's own, then
//                      project.json read, each scene loaded (and run two frames) and each asset
//                      loaded through the content loader, with no warning or error logged;
//   file=PATH fails    a scene that must fail to load: the ```text block after it is the message;
//   dump-of=PATH       part of the dump of that scene after its first frames: every key and value
//                      it shows must be in the real dump (objects matched by path, components by
//                      type; numbers to 1e-4).
// A block without one of these marks fails the test, so the page holds no example that is not run.
//
// The page's table of engine types is made here too, from the registry: every engine component and
// asset type, each content field and its value on a new instance (HELI_UPDATE_DOCS=1 rewrites it).
#include "engine/app/App.h"
#include "engine/content/Content.h"
#include "engine/content/ContentError.h"
#include "engine/content/Dump.h"
#include "engine/content/Json.h"
#include "engine/content/Loader.h"
#include "engine/content/Registry.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "framework/Registration.h"
#include "game/Registration.h"
#include "tests/support/TempContentFolder.h"
#include "tests/game/GeneratedDocBlock.h"
#include "utils/Registration.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

using engine::content::Json;

const char* const kTypesBegin = "<!-- engine types: made by tests/game/ContentFormatDocTest.cpp, do not edit by hand -->";
const char* const kTypesEnd = "<!-- end of engine types -->";

struct Block {
  std::string lang;
  std::string info;  // after the language
  std::string text;
  int line = 0;      // of the opening fence
  std::string Attr(const std::string& key) const {
    std::istringstream in(info);
    for (std::string word; in >> word;)
      if (word.rfind(key + "=", 0) == 0) return word.substr(key.size() + 1);
    return {};
  }
  bool Flag(const std::string& flag) const {
    std::istringstream in(info);
    for (std::string word; in >> word;)
      if (word == flag) return true;
    return false;
  }
};

std::vector<Block> Blocks(const std::string& path) {
  std::ifstream in(path);
  std::vector<Block> out;
  std::optional<Block> open;
  int n = 0;
  for (std::string line; std::getline(in, line);) {
    ++n;
    if (line.rfind("```", 0) != 0) {
      if (open) open->text += line + "\n";
      continue;
    }
    if (open) {
      out.push_back(*open);
      open.reset();
      continue;
    }
    Block b;
    b.line = n;
    const std::string info = line.substr(3);
    const auto space = info.find(' ');
    b.lang = info.substr(0, space);
    b.info = space == std::string::npos ? "" : info.substr(space + 1);
    open = b;
  }
  return out;
}

// Every key and value of `want` is in `got`: objects by key, arrays of objects with "path" or
// "type" matched by that key (in order), other arrays element by element; numbers to 1e-4.
void ExpectSubset(const Json& want, const Json& got, const std::string& where) {
  if (want.is_number()) {
    ASSERT_TRUE(got.is_number()) << where << ": expected a number, the dump has " << got.dump();
    EXPECT_NEAR(want.get<double>(), got.get<double>(), 1e-4) << where;
    return;
  }
  if (want.is_object()) {
    ASSERT_TRUE(got.is_object()) << where << ": the dump has " << got.dump();
    for (auto it = want.begin(); it != want.end(); ++it) {
      ASSERT_TRUE(got.contains(it.key())) << where << ": the dump has no \"" << it.key() << "\"";
      ExpectSubset(it.value(), got[it.key()], where + "." + it.key());
    }
    return;
  }
  if (want.is_array()) {
    ASSERT_TRUE(got.is_array()) << where << ": the dump has " << got.dump();
    const bool keyed = !want.empty() && want[0].is_object() && (want[0].contains("path") || want[0].contains("type"));
    if (!keyed) {
      ASSERT_EQ(want.size(), got.size()) << where << ": the dump has " << got.dump();
      for (size_t i = 0; i < want.size(); ++i) ExpectSubset(want[i], got[i], where + "[" + std::to_string(i) + "]");
      return;
    }
    size_t from = 0;
    for (const Json& w : want) {
      const char* key = w.contains("path") ? "path" : "type";
      bool found = false;
      for (size_t i = from; i < got.size() && !found; ++i)
        if (got[i].is_object() && got[i].value(key, Json()) == w[key]) {
          ExpectSubset(w, got[i], where + "[" + w[key].get<std::string>() + "]");
          from = i + 1;
          found = true;
        }
      EXPECT_TRUE(found) << where << ": no " << key << " " << w[key].dump() << " (in this order) in the dump";
    }
    return;
  }
  EXPECT_EQ(want, got) << where;
}

class ContentFormatDoc : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::RegisterEngineTypes();
    PellarUtils::RegisterUtilsTypes();
    Template::RegisterFrameworkTypes();
    Project::RegisterGameTypes();
  }
  std::unique_ptr<engine::World> MakeWorld(const engine::ProjectSettings& settings) {
    engine::Screen::SetSize(1080, 1920);
    auto world = std::make_unique<engine::World>(settings);
    engine::InstallEngineSystems(*world);
    return world;
  }
};

TEST_F(ContentFormatDoc, EveryExampleLoadsAsThePageSays) {
  const std::vector<Block> blocks = Blocks(std::string(HELI_SOURCE_DIR) + "/docs/content-format.md");
  engine::testing::TempContentFolder folder("content-format-doc");

  std::vector<const Block*> files;
  std::map<std::string, std::string> expectedError;  // scene → message
  std::map<std::string, const Block*> dumps;         // scene → the dump block
  for (size_t i = 0; i < blocks.size(); ++i) {
    const Block& b = blocks[i];
    if (b.lang != "json" && b.lang != "jsonc") continue;
    const std::string file = b.Attr("file"), dumpOf = b.Attr("dump-of");
    if (!dumpOf.empty()) {
      dumps[dumpOf] = &b;
      continue;
    }
    ASSERT_FALSE(file.empty()) << "docs/content-format.md:" << b.line << ": an example without file= or dump-of=";
    folder.Write(file, b.text);
    files.push_back(&b);
    if (b.Flag("fails")) {
      ASSERT_TRUE(i + 1 < blocks.size() && blocks[i + 1].lang == "text")
          << "docs/content-format.md:" << b.line << ": a failing example needs its message in a ```text block after it";
      std::string message = blocks[i + 1].text;
      while (!message.empty() && message.back() == '\n') message.pop_back();
      expectedError[file] = message;
    }
  }
  ASSERT_FALSE(files.empty());

  engine::log::Capture log;
  const engine::ProjectSettings settings = engine::content::LoadProjectSettings();
  int scenes = 0, assets = 0;
  for (const Block* b : files) {
    const std::string file = b->Attr("file");
    SCOPED_TRACE("docs/content-format.md:" + std::to_string(b->line) + " (" + file + ")");
    if (file == "project.json" || file.rfind("templates/", 0) == 0) continue;  // templates load through scenes
    if (file.rfind("scenes/", 0) != 0) {
      EXPECT_NO_THROW(engine::content::LoadAsset(file));
      ++assets;
      continue;
    }
    ++scenes;
    auto world = MakeWorld(settings);
    if (auto e = expectedError.find(file); e != expectedError.end()) {
      try {
        world->LoadSceneFileNow(file);
        ADD_FAILURE() << "loaded, but the page says it fails with: " << e->second;
      } catch (const engine::content::ContentError& error) {
        EXPECT_EQ(std::string(error.what()), e->second);
      }
      continue;
    }
    EXPECT_NO_THROW(world->LoadSceneFileNow(file));
    world->RunFrame(1.f / 60);
    world->RunFrame(1.f / 60);
    if (auto d = dumps.find(file); d != dumps.end()) {
      const Json want = Json::parse(d->second->text, nullptr, true, true);
      ExpectSubset(want, engine::content::DumpScene(*world), "dump");
      dumps.erase(d);
    }
  }
  for (const auto& [scene, block] : dumps)
    ADD_FAILURE() << "docs/content-format.md:" << block->line << ": dump-of=" << scene << " names no example scene";
  EXPECT_EQ(log.count(engine::log::Level::Warning), 0) << "an example logs a warning";
  EXPECT_EQ(log.count(engine::log::Level::Error), 0) << "an example logs an error";
  EXPECT_GE(scenes, 2);
  EXPECT_GE(assets, 1);
}

// A default as the table shows it: the content form, long arrays (derived matrices) shortened.
std::string DefaultText(const Json& v) {
  if (v.is_array() && v.size() > 4) return "[" + std::to_string(v.size()) + " numbers]";
  if (v.is_object() && v.contains("type")) return "(its own " + v["type"].get<std::string>() + ", made in code)";
  // Whole floats read as integers ("1", not "1.0"), as the content files write them.
  static const std::regex wholeFloat(R"((\d)\.0\b)");
  const std::string text = std::regex_replace(v.dump(), wholeFloat, "$1");
  std::string out;
  for (char c : text) out += c == ',' ? std::string(", ") : std::string(1, c);
  for (std::string::size_type at; (at = out.find('|')) != std::string::npos;) out.replace(at, 1, "\\|");
  return out;
}

TEST_F(ContentFormatDoc, EngineTypesTableListsEveryFieldWithItsDefault) {
  auto world = MakeWorld(engine::ProjectSettings{});
  auto& registry = engine::content::ComponentRegistry::Instance();
  std::vector<const engine::content::TypeEntry*> entries;
  for (const auto* e : registry.entries())
    if (e->name.rfind("engine::", 0) == 0 && e->type != typeid(engine::Transform) && (e->makeComponent || e->makeAsset))
      entries.push_back(e);
  ASSERT_GE(entries.size(), 20u);
  auto& reg = registry;
  const auto displayName = [&reg](const engine::content::TypeEntry* e) {
    return reg.Find(e->shortName, e->kind) == e ? e->shortName : e->name;
  };
  std::sort(entries.begin(), entries.end(), [&](auto* a, auto* b) { return displayName(a) < displayName(b); });

  engine::log::Capture quiet;  // probes without their companions (a joint without a body) may warn
  std::string components = "| component | content fields and their defaults |\n|---|---|\n";
  std::string assets = "| asset | content fields and their defaults |\n|---|---|\n";
  for (const auto* e : entries) {
    Json fields;
    if (e->makeComponent) {
      engine::GameObject& probe = world->CreateGameObject("Probe");
      engine::Component& c = probe.AddComponent(e->makeComponent());
      fields = engine::content::DumpFields(c);
      world->Destroy(probe);
    } else {
      std::unique_ptr<engine::Asset> a = e->makeAsset();
      fields = engine::content::DumpFields(*a);
    }
    std::string list;
    for (const auto& f : *e->fields) {
      if (!fields.contains(f.name)) continue;
      list += (list.empty() ? "" : ", ") + ("`" + f.name + "` " + DefaultText(fields[f.name]));
    }
    const std::string name = displayName(e);
    (e->makeComponent ? components : assets) += "| `" + name + "` | " + (list.empty() ? "—" : list) + " |\n";
  }
  world->RunFrame(1.f / 60);
  doctest::ExpectGeneratedBlock("docs/content-format.md", kTypesBegin, kTypesEnd, components + "\n" + assets,
                                "ContentFormatDoc.EngineTypes*");
}

}  // namespace

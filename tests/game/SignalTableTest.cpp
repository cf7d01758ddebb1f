// Keeps the table of docs/signals.md true. Who subscribes to which record comes from the buses
// themselves: every scene of the build and every sample scene is loaded headless, as the app loads
// it, and run to after its synchronized start, where the bus lists its subscriptions. The records
// and who fires them come from a scan of the layers' sources (a bus cannot know its publishers):
// every class or struct derived from ISignal, and every `Fire(Record{…})` / `Fire(variable)` call.
//
// When the table differs, the test fails and prints the table it expects. To rewrite the table in
// the file: HELI_UPDATE_DOCS=1 build/<dir>/tests/test_game --gtest_filter='SignalTable.*'
// (scripts/update-docs.sh does that).
#include "engine/app/App.h"
#include "engine/content/Content.h"
#include "engine/content/Loader.h"
#include "engine/core/Application.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "engine/platform/DataDir.h"
#include "framework/Registration.h"
#include "framework/di/MonoDI.h"
#include "framework/signals/SignalBus.h"
#include "game/Registration.h"
#include "tests/game/GeneratedDocBlock.h"
#include "utils/Registration.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path kSource = HELI_SOURCE_DIR;
const char* const kDoc = "docs/signals.md";
const char* const kBegin = "<!-- signal table: made by tests/game/SignalTableTest.cpp, do not edit by hand -->";
const char* const kEnd = "<!-- end of signal table -->";

std::string ShortName(const std::string& qualified) {
  const auto at = qualified.rfind("::");
  return at == std::string::npos ? qualified : qualified.substr(at + 2);
}

using doctest::ReadText;

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    // Line comments say nothing about the code (usage examples in header comments).
    if (auto c = line.find("//"); c != std::string::npos) line.erase(c);
    out.push_back(line);
  }
  return out;
}

// What the sources say: the records and where each is declared, who fires which record, and in
// which file each class subscribes.
struct SourceScan {
  struct Record {
    std::string display;  // "FinishLevelHandler::FinishSignal" for a record nested in a class
    std::string file;
  };
  std::map<std::string, Record> records;                           // by short name
  std::map<std::string, std::set<std::string>> firedBy;            // record → "`Class` (file)"
  std::map<std::string, std::set<std::string>> subscribingFiles;  // class short name → files

  void Scan() {
    std::vector<fs::path> files;
    for (const char* layer : {"engine", "utils", "framework", "game"})
      for (const auto& e : fs::recursive_directory_iterator(kSource / layer))
        if (e.is_regular_file() && (e.path().extension() == ".h" || e.path().extension() == ".cpp"))
          files.push_back(e.path());
    std::sort(files.begin(), files.end());
    for (const fs::path& f : files) {
      const std::string rel = fs::relative(f, kSource).generic_string();
      if (rel.rfind("framework/signals/", 0) == 0) continue;  // the bus itself
      ScanRecords(rel, Lines(ReadText(f)));
    }
    for (const fs::path& f : files) {
      const std::string rel = fs::relative(f, kSource).generic_string();
      if (rel.rfind("framework/signals/", 0) == 0) continue;
      ScanCalls(rel, Lines(ReadText(f)));
    }
  }

 private:
  static std::string EnclosingClass(const std::vector<std::string>& lines, size_t at, const std::string& file) {
    static const std::regex definition(R"((\w+)::~?\w+\()");
    static const std::regex type(R"(^(?:class|struct)\s+(\w+))");
    for (size_t i = at + 1; i-- > 0;) {
      const std::string& l = lines[i];
      if (l.empty() || l[0] == ' ' || l[0] == '#' || l[0] == '}') continue;
      std::smatch m;
      if (std::regex_search(l, m, definition) || std::regex_search(l, m, type)) return m[1];
    }
    return fs::path(file).stem().string();
  }

  void ScanRecords(const std::string& file, const std::vector<std::string>& lines) {
    static const std::regex record(R"(^(\s*)(?:struct|class)\s+(\w+)\s*(?:final\s*)?:\s*(?:public\s+)?(?:Template::Scripts::Signal::)?ISignal\b)");
    static const std::regex outer(R"(^(?:class|struct)\s+(\w+))");
    for (size_t i = 0; i < lines.size(); ++i) {
      std::smatch m;
      if (!std::regex_search(lines[i], m, record)) continue;
      std::string display = m[2];
      if (m[1].length() > 0)
        for (size_t j = i; j-- > 0;)
          if (std::smatch o; std::regex_search(lines[j], o, outer)) {
            display = o[1].str() + "::" + display;
            break;
          }
      records[m[2]] = Record{display, file};
    }
  }

  void ScanCalls(const std::string& file, const std::vector<std::string>& lines) {
    static const std::regex fire(R"(\bFire(?:<([\w:]+)>)?\(\s*([\w:]+)\s*([{(),]))");
    const std::string text = [&] {
      std::string t;
      for (const auto& l : lines) t += l + "\n";
      return t;
    }();
    for (size_t i = 0; i < lines.size(); ++i) {
      const std::string& l = lines[i];
      if (l.find("Sub<") != std::string::npos) subscribingFiles[EnclosingClass(lines, i, file)].insert(file);
      for (std::sregex_iterator it(l.begin(), l.end(), fire), end; it != end; ++it) {
        const std::smatch& m = *it;
        std::string name = m[1].matched ? ShortName(m[1]) : ShortName(m[2]);
        if (!m[1].matched && m[3] != "{") {
          // Fire(variable): the record type its declaration in this file names.
          const std::regex declared(R"((\w+)\s*&?\s+)" + m[2].str() + R"(\b\s*[;=,){])");
          name.clear();
          for (std::sregex_iterator d(text.begin(), text.end(), declared); d != end; ++d)
            if (records.count((*d)[1])) name = (*d)[1];
        }
        if (name.empty() || !records.count(name)) {
          unresolved.push_back(file + ":" + std::to_string(i + 1) + ": " + l);
          continue;
        }
        firedBy[name].insert("`" + EnclosingClass(lines, i, file) + "` (" + file + ")");
      }
    }
  }

 public:
  std::vector<std::string> unresolved;  // firing sites whose record the scan could not tell
};

// What the buses say: per record short name, the subscriber classes, and whether each was seen in a
// scene of the build (else only in a sample scene).
struct BusScan {
  std::map<std::string, std::map<std::string, bool>> subscribers;  // record → class → in the build
  std::vector<std::string> scenesRead, scenesWithoutBus;
  std::vector<std::string> targetless;

  void LoadAll() {
    const fs::path dataDir =
        fs::temp_directory_path() / ("signal-table-" + std::to_string(::getpid()));
    fs::create_directories(dataDir);
    const fs::path previousDataDir = engine::platform::DataDir();
    engine::platform::SetDataDir(dataDir);
    engine::RegisterEngineTypes();
    PellarUtils::RegisterUtilsTypes();
    Template::RegisterFrameworkTypes();
    Project::RegisterGameTypes();
    engine::content::ResetContentCaches();

    const engine::ProjectSettings settings = engine::content::LoadProjectSettings();
    std::vector<std::pair<std::string, bool>> scenes;
    for (const std::string& s : settings.scenes) scenes.emplace_back(s, true);
    std::vector<std::string> samples;
    for (const auto& e : fs::directory_iterator(kSource / "content/scenes/samples"))
      if (e.path().extension() == ".json") samples.push_back("scenes/samples/" + e.path().filename().string());
    std::sort(samples.begin(), samples.end());
    for (const std::string& s : samples) scenes.emplace_back(s, false);

    for (const auto& [path, inBuild] : scenes) Collect(path, inBuild, settings);
    engine::platform::SetDataDir(previousDataDir);
    std::error_code ec;
    fs::remove_all(dataDir, ec);
  }

 private:
  void Collect(const std::string& path, bool inBuild, const engine::ProjectSettings& settings) {
    engine::Screen::SetSize(1080, 1920);
    engine::Random::InitState(1);
    auto world = std::make_unique<engine::World>(settings);
    engine::InstallEngineSystems(*world);
    world->LoadSceneFileNow(path);
    bool sawBus = false;
    // The synchronized start runs in the first frame's start pass; behaviours it makes start at
    // once. Each frame is read before its end, where a scene may hand over to another.
    engine::World::FrameHooks hooks;
    hooks.render = [&] {
      if (world->activeScene().path() != path) return;
      auto* container = Template::Scripts::DI::MonoDI::Instance();
      auto* bus = container ? container->signalBus() : nullptr;
      if (!bus || !container->wasStart()) return;
      sawBus = true;
      for (const auto& s : bus->Subscriptions()) {
        if (!s.target) {
          targetless.push_back(path + ": " + engine::TypeName(*s.signal));
          continue;
        }
        bool& seenInBuild = subscribers[ShortName(engine::TypeName(*s.signal))][ShortName(s.target->typeName())];
        seenInBuild = seenInBuild || inBuild;
      }
    };
    for (int frame = 0; frame < 2 && world->activeScene().path() == path; ++frame) world->RunFrame(1.f / 60, hooks);
    (sawBus ? scenesRead : scenesWithoutBus).push_back(path);
    world.reset();
  }
};

std::string Join(const std::vector<std::string>& items) {
  if (items.empty()) return "—";
  std::string out;
  for (const auto& i : items) out += (out.empty() ? "" : "<br>") + i;
  return out;
}

std::string MakeTable(const SourceScan& src, const BusScan& bus, std::vector<std::string>& problems) {
  std::vector<std::pair<std::string, std::string>> rows;  // display name, short name
  for (const auto& [name, r] : src.records) rows.emplace_back(r.display, name);
  std::sort(rows.begin(), rows.end());
  std::string t = "| Record | Declared in | Fired by | Subscribed by (after the synchronized start) |\n"
                  "|---|---|---|---|\n";
  for (const auto& [display, name] : rows) {
    std::vector<std::string> fired;
    if (auto it = src.firedBy.find(name); it != src.firedBy.end()) fired.assign(it->second.begin(), it->second.end());
    std::vector<std::string> subs;
    if (auto it = bus.subscribers.find(name); it != bus.subscribers.end())
      for (const auto& [cls, inBuild] : it->second) {
        auto files = src.subscribingFiles.find(cls);
        std::string where;
        if (files == src.subscribingFiles.end()) {
          problems.push_back(cls + " subscribes to " + name + ", but no Sub< call was found in a method of " + cls);
          where = "?";
        } else {
          for (const auto& f : files->second) where += (where.empty() ? "" : ", ") + f;
        }
        subs.push_back("`" + cls + "` (" + where + ")" + (inBuild ? "" : " — samples only"));
      }
    t += "| `" + display + "` | " + src.records.at(name).file + " | " + Join(fired) + " | " + Join(subs) + " |\n";
  }
  for (const auto& [name, classes] : bus.subscribers)
    if (!src.records.count(name)) problems.push_back("a bus holds subscriptions to " + name + ", which the scan did not find declared");

  // Classes whose code subscribes but that no scene carries (or whose subscription comes later).
  std::set<std::string> seen;
  for (const auto& [name, classes] : bus.subscribers)
    for (const auto& [cls, inBuild] : classes) seen.insert(cls);
  std::vector<std::string> unseen;
  for (const auto& [cls, files] : src.subscribingFiles)
    if (!seen.count(cls))
      for (const auto& f : files) unseen.push_back("`" + cls + "` (" + f + ")");
  t += "\nSubscribing in code, but on no bus after the synchronized start of these scenes: " +
       (unseen.empty() ? std::string("none") : [&] {
         std::string u;
         for (const auto& x : unseen) u += (u.empty() ? "" : ", ") + x;
         return u;
       }()) + ".\n";
  std::string read, none;
  for (const auto& s : bus.scenesRead) read += (read.empty() ? "" : ", ") + ("`" + s + "`");
  for (const auto& s : bus.scenesWithoutBus) none += (none.empty() ? "" : ", ") + ("`" + s + "`");
  t += "\nBuses read: " + read + ". Scenes without a container: " + (none.empty() ? std::string("none") : none) + ".\n";
  return t;
}

TEST(SignalTable, DocsTableMatchesTheScenesBusesAndTheSources) {
  SourceScan src;
  src.Scan();
  BusScan buses;
  buses.LoadAll();

  std::vector<std::string> problems;
  for (const auto& u : src.unresolved) problems.push_back("cannot tell the record fired at " + u);
  for (const auto& t : buses.targetless) problems.push_back("a subscription without a live target in " + t);
  const std::string table = MakeTable(src, buses, problems);
  for (const auto& p : problems) ADD_FAILURE() << p;
  EXPECT_GE(src.records.size(), 10u) << "the scan of the sources found too few records to be right";
  EXPECT_TRUE(std::find(buses.scenesWithoutBus.begin(), buses.scenesWithoutBus.end(), "scenes/levels/level-01.json") ==
              buses.scenesWithoutBus.end())
      << "the first level's bus was not seen after its synchronized start";

  doctest::ExpectGeneratedBlock(kDoc, kBegin, kEnd, table, "SignalTable.*");
}

}  // namespace

// Level 1 on screens of every shape the game supports, through the app binary: `heli-rescue
// --headless --screen WxH [--safe-area T,R,B,L] --level 1 …`. For each shape:
//   - the connect phase (the start tap, one rope dragged onto its connector, the camera at rest,
//     the fly button shown), the settings panel opened over it, and the win screen (the level's own
//     input script played to its win), each read back from the dump: no button overlaps another;
//     no interface element covers a rope head, a connector or the stretcher during the connect
//     phase; every element lies in the screen's safe area; every button is at least 48 dp, where a
//     dp is the screen seen as the 360×640 phone (min(width / 360, height / 640) pixels);
//   - the rope heads and connectors lie on the screen, so that a finger can reach them;
//   - the bot wins the level, and the level's own win script wins it.
// The screen rects come from the dump's `screenRect`s, the world objects' screen rects from their
// meshes' corners through the main camera's `viewProjection`, both in the game screen's pixels.
// Every level's connect phase is held to the same on a few shapes. CMake makes one ctest entry per
// shape (layout_WxH…) and one per level (layout_level_NN).
#include <fmt/format.h>
#include <glm/glm.hpp>
#include <glm/gtx/euler_angles.hpp>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb/stb_image.h>

#include <algorithm>
#include <cmath>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr const char* kDt = "0.0333333";
constexpr float kMinTargetDp = 48.f;

struct Box {
  float x0 = std::numeric_limits<float>::max(), y0 = std::numeric_limits<float>::max();
  float x1 = std::numeric_limits<float>::lowest(), y1 = std::numeric_limits<float>::lowest();
  static Box Of(const json& r) {
    const float x = r[0].get<float>(), y = r[1].get<float>();
    return {x, y, x + r[2].get<float>(), y + r[3].get<float>()};
  }
  bool empty() const { return x1 <= x0 || y1 <= y0; }
  float width() const { return x1 - x0; }
  float height() const { return y1 - y0; }
  void Add(glm::vec2 p) {
    x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
  }
  // Overlap of positive area (touching edges do not count).
  bool Overlaps(const Box& o) const { return x0 < o.x1 - 0.5f && o.x0 < x1 - 0.5f && y0 < o.y1 - 0.5f && o.y0 < y1 - 0.5f; }
  bool Inside(const Box& o) const { return x0 >= o.x0 - 0.5f && y0 >= o.y0 - 0.5f && x1 <= o.x1 + 0.5f && y1 <= o.y1 + 0.5f; }
  bool Contains(glm::vec2 p) const { return p.x >= x0 && p.x <= x1 && p.y >= y0 && p.y <= y1; }
  std::string str() const { return fmt::format("[{:.0f}, {:.0f} .. {:.0f}, {:.0f}]", x0, y0, x1, y1); }
};

glm::vec3 Vec3(const json& a) { return {a[0].get<float>(), a[1].get<float>(), a[2].get<float>()}; }

bool HasComponent(const json& o, std::string_view type) {
  for (const json& c : o["components"])
    if (c["type"] == type && c.value("enabled", true)) return true;
  return false;
}

// A dump read back: objects by path, each one's world matrix composed from the local placements.
class Dump {
 public:
  explicit Dump(const fs::path& file) {
    std::ifstream in(file);
    root_ = json::parse(in);
    for (const json& o : root_["objects"]) objects_[o["path"].get<std::string>()] = &o;
    width_ = root_["screen"]["width"].get<float>();
    height_ = root_["screen"]["height"].get<float>();
    for (const json& c : At("/Main Camera")["components"])
      if (c["type"] == "engine::Camera") {
        const auto m = c["fields"]["viewProjection"].get<std::vector<float>>();
        for (int i = 0; i < 16; ++i) viewProjection_[i / 4][i % 4] = m[static_cast<std::size_t>(i)];
      }
  }
  const json& root() const { return root_; }
  float width() const { return width_; }
  float height() const { return height_; }
  bool Has(const std::string& path) const { return objects_.count(path) != 0; }
  const json& At(const std::string& path) const {
    auto it = objects_.find(path);
    if (it == objects_.end()) throw std::runtime_error("no object " + path + " in the dump");
    return *it->second;
  }
  glm::mat4 World(const std::string& path) const {
    const json& o = At(path);
    const glm::vec3 r = glm::radians(Vec3(o["localRotation"]));
    const glm::mat4 local = glm::translate(glm::mat4(1.f), Vec3(o["localPosition"])) * glm::eulerAngleYXZ(r.y, r.x, r.z) *
                            glm::scale(glm::mat4(1.f), Vec3(o["localScale"]));
    const auto slash = path.rfind('/');
    return slash == 0 ? local : World(path.substr(0, slash)) * local;
  }
  glm::vec2 ToScreen(glm::vec3 world) const {
    const glm::vec4 clip = viewProjection_ * glm::vec4(world, 1.f);
    return {(clip.x / clip.w * 0.5f + 0.5f) * width_, (clip.y / clip.w * 0.5f + 0.5f) * height_};
  }
  // The screen rect of every mesh at or below `path` (each mesh within its unit box, a capsule's
  // or cylinder's within twice its height).
  Box MeshesOnScreen(const std::string& path) const {
    Box box;
    for (const auto& [p, o] : objects_) {
      if (p != path && p.rfind(path + "/", 0) != 0) continue;
      if (!(*o)["activeInHierarchy"].get<bool>() || !HasComponent(*o, "engine::MeshFilter")) continue;
      float halfHeight = 0.5f;
      for (const json& c : (*o)["components"])
        if (c["type"] == "engine::MeshFilter" && (c["fields"].value("mesh", json()) == "capsule" || c["fields"].value("mesh", json()) == "cylinder"))
          halfHeight = 1.f;
      const glm::mat4 m = World(p);
      for (int i = 0; i < 8; ++i) {
        const glm::vec3 corner((i & 1) ? 0.5f : -0.5f, (i & 2) ? halfHeight : -halfHeight, (i & 4) ? 0.5f : -0.5f);
        box.Add(ToScreen(glm::vec3(m * glm::vec4(corner, 1.f))));
      }
    }
    return box;
  }
  Box SafeArea() const { return Box::Of(root_["screen"]["safeArea"]); }
  Box ScreenBox() const { return {0.f, 0.f, width_, height_}; }

  struct Element {
    std::string path;
    Box rect;
    bool button;
  };
  // What the interface shows and takes now: active buttons and drawn graphics under the canvas.
  // The tutorial's pointing hands are left out: pointing at a rope head is what they are for.
  std::vector<Element> Interface() const {
    std::vector<Element> out;
    for (const json& o : root_["objects"]) {
      const std::string path = o["path"];
      if (path.rfind("/LevelCanvas/", 0) != 0 || !o["activeInHierarchy"].get<bool>() || !o.contains("screenRect")) continue;
      if (path.find("/TapHand") != std::string::npos || path.find("/HoldTutorial/Hand") != std::string::npos) continue;
      const bool button = HasComponent(o, "engine::ui::Button");
      bool drawn = HasComponent(o, "engine::ui::Image");
      for (const json& c : o["components"])
        if (c["type"] == "engine::ui::Text" && c.value("enabled", true) && !c["fields"]["text"].get<std::string>().empty())
          drawn = true;
      if (!button && !drawn) continue;
      Box rect = Box::Of(o["screenRect"]);
      if (rect.empty()) continue;
      out.push_back({path, rect, button});
    }
    return out;
  }

 private:
  json root_;
  std::map<std::string, const json*> objects_;
  float width_ = 0, height_ = 0;
  glm::mat4 viewProjection_{1.f};
};

// The rope heads and connectors within reach (their centres in the safe area), and nothing of the
// interface over them, the stretcher or the character on it.
void CheckPlayClear(const Dump& d, const std::string& where = "") {
  std::vector<std::pair<std::string, Box>> play;
  for (const json& o : d.root()["objects"]) {
    if (!o["activeInHierarchy"].get<bool>()) continue;
    if (!HasComponent(o, "Project::Scripts::Rope::RopeHead") && !HasComponent(o, "Project::Scripts::Connector")) continue;
    const std::string path = o["path"];
    const Box b = d.MeshesOnScreen(path);
    if (b.empty()) continue;  // a connector without a mesh of its own (a decoy's trigger only)
    const glm::vec2 centre((b.x0 + b.x1) * 0.5f, (b.y0 + b.y1) * 0.5f);
    EXPECT_TRUE(d.SafeArea().Contains(centre)) << where << path << " at " << b.str() << " is out of reach, off the safe area "
                                               << d.SafeArea().str();
    play.emplace_back(path, b);
  }
  EXPECT_GE(play.size(), 4u) << where << "fewer rope heads and connectors than level 1's two each";
  for (const char* path : {"/Stretcher", "/Character"})
    if (d.Has(path)) play.emplace_back(path, d.MeshesOnScreen(path));
  for (const Dump::Element& e : d.Interface())
    for (const auto& [path, box] : play)
      EXPECT_FALSE(e.rect.Overlaps(box)) << where << e.path << " " << e.rect.str() << " covers " << path << " " << box.str();
}

struct Shape {
  int width, height;
  std::string safeArea;  // --safe-area, or empty
  std::string name() const {
    std::string n = fmt::format("{}x{}", width, height);
    if (!safeArea.empty()) {
      std::string s = safeArea;
      std::replace(s.begin(), s.end(), ',', '_');
      n += "_inset_" + s;
    }
    return n;
  }
};

// A dp: the screen seen as the 360×640 phone.
float Dp(const Dump& d) { return std::min(d.width() / 360.f, d.height() / 640.f); }

// Every element inside the safe area, every button at least 48 dp, no two buttons overlapping.
void CheckInterface(const Dump& d, const std::string& phase, std::vector<Dump::Element>& buttons) {
  const Box safe = d.SafeArea();
  const float minPx = kMinTargetDp * Dp(d);
  buttons.clear();
  for (const Dump::Element& e : d.Interface()) {
    EXPECT_TRUE(e.rect.Inside(safe)) << phase << ": " << e.path << " " << e.rect.str() << " leaves the safe area " << safe.str();
    if (!e.button) continue;
    EXPECT_GE(std::min(e.rect.width(), e.rect.height()), minPx - 0.5f)
        << phase << ": the button " << e.path << " is " << e.rect.width() << "×" << e.rect.height() << " px, under "
        << kMinTargetDp << " dp (" << minPx << " px)";
    buttons.push_back(e);
  }
  for (std::size_t i = 0; i < buttons.size(); ++i)
    for (std::size_t j = i + 1; j < buttons.size(); ++j)
      EXPECT_FALSE(buttons[i].rect.Overlaps(buttons[j].rect))
          << phase << ": " << buttons[i].path << " " << buttons[i].rect.str() << " overlaps " << buttons[j].path << " "
          << buttons[j].rect.str();
}

// Runs the app at one shape and level, each run with a fresh data directory, in a folder of its own
// that stays behind when the test fails.
class AppRuns {
 protected:
  fs::path dir;
  Shape shape{1080, 1920, ""};
  int level = 1;
  mutable int runs_ = 0;
  void Open(const std::string& name) {
    static std::atomic<int> counter{0};
    dir = fs::temp_directory_path() / fmt::format("heli-layout-{}-{}-{}", ::getpid(), counter++, name);
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void Close(bool failed) {
    if (failed) return;
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  // Returns the exit code, stderr in `log`.
  int App(const std::string& args, std::string& log) const {
    const fs::path data = dir / fmt::format("data-{}", runs_++);
    fs::create_directories(data);
    const fs::path err = dir / "stderr.txt";
    // A screenshot loads the GL driver, whose thread-local blocks the sanitizer's tracking of
    // __tls_get_addr can misread, crashing the leak check at exit now and then (its tracer reading
    // a range from a stray address). Without that tracking the leak check still runs: the blocks
    // the dynamic linker allocates stay roots of its scan.
    const bool shot = args.find("--screenshot") != std::string::npos;
    const std::string cmd = fmt::format("{}'{}' --headless --data-dir '{}' --screen {}x{} {} --level {} {} 2>'{}' >/dev/null",
                                        shot ? "ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}intercept_tls_get_addr=0\" " : "",
                                        HELI_RESCUE_EXE, data.string(), shape.width, shape.height,
                                        shape.safeArea.empty() ? "" : "--safe-area " + shape.safeArea, level, args,
                                        err.string());
    const int status = std::system(cmd.c_str());
    std::ifstream in(err);
    std::stringstream ss;
    ss << in.rdbuf();
    log = ss.str();
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  // Plays `script` (lines of an input script) for `seconds` and reads the dump at the end.
  Dump Play(const std::string& name, const std::string& script, double seconds) const {
    const fs::path input = dir / (name + ".input"), dump = dir / (name + ".json");
    std::ofstream(input) << script;
    std::string log;
    const int code = App(fmt::format("--input '{}' --dt {} --seconds {} --dump '{}'", input.string(), kDt, seconds, dump.string()), log);
    EXPECT_EQ(code, 0) << log;
    EXPECT_EQ(log.find("[error]"), std::string::npos) << log;
    return Dump(dump);
  }
};

class LayoutTest : public ::testing::TestWithParam<Shape>, protected AppRuns {
 protected:
  void SetUp() override {
    shape = GetParam();
    Open(shape.name());
  }
  void TearDown() override { Close(HasFailure()); }
  // The start tap (anywhere starts the level) and rope A dragged onto its connector.
  static std::string ConnectScript() {
    return "0.50 down @/LevelCanvas/StartMenu/View/Label\n0.55 up @/LevelCanvas/StartMenu/View/Label\n"
           "3.00 down @/Helicopter/Hooks/HookA/RopeA/Head\n3.10 move @/Stretcher/ConnectorA\n3.60 up @/Stretcher/ConnectorA\n";
  }
};

TEST_P(LayoutTest, TheInterfaceLeavesThePlayClear) {
  const Dump d = Play("connect", ConnectScript(), 4.2);
  std::vector<Dump::Element> buttons;
  CheckInterface(d, "connect phase", buttons);
  auto named = [&](const std::string& path) {
    return std::any_of(buttons.begin(), buttons.end(), [&](const Dump::Element& e) { return e.path == path; });
  };
  ASSERT_TRUE(named("/LevelCanvas/GameView/View/FlyButton")) << "the fly button is not shown with a rope attached";
  EXPECT_TRUE(named("/LevelCanvas/Settings/Button"));
  EXPECT_TRUE(named("/LevelCanvas/GameView/View/Replay"));

  CheckPlayClear(d);
}

TEST_P(LayoutTest, TheSettingsPanelFitsAndItsButtonsAreLargeEnough) {
  const Dump d = Play("settings",
                      ConnectScript() + "4.00 down @/LevelCanvas/Settings/Button\n4.05 up @/LevelCanvas/Settings/Button\n", 5.0);
  ASSERT_TRUE(d.At("/LevelCanvas/Settings/Panel")["activeInHierarchy"].get<bool>()) << "the gear did not open the settings";
  std::vector<Dump::Element> buttons;
  CheckInterface(d, "settings open", buttons);
  for (const char* path : {"/LevelCanvas/Settings/Panel/Window/Close", "/LevelCanvas/Settings/Panel/Window/Privacy"})
    EXPECT_TRUE(std::any_of(buttons.begin(), buttons.end(), [&](const Dump::Element& e) { return e.path == path; })) << path;
}

// The level's own win script, whose every point names its target, wins at this shape; its win
// screen fits too.
TEST_P(LayoutTest, TheWinScriptWinsAndItsScreenFits) {
  std::ifstream in(fs::path(HELI_SOURCE_DIR) / "content/scenes/levels/level-01.win.input");
  std::stringstream script;
  for (std::string line; std::getline(in, line);)
    if (line.find("/Finish/") == std::string::npos) script << line << "\n";  // stop short of pressing next
  const Dump d = Play("win", script.str(), 32.5);
  ASSERT_TRUE(d.At("/LevelCanvas/Finish/Win/View")["activeInHierarchy"].get<bool>()) << "the win script did not win";
  std::vector<Dump::Element> buttons;
  CheckInterface(d, "win screen", buttons);
  EXPECT_TRUE(std::any_of(buttons.begin(), buttons.end(),
                          [](const Dump::Element& e) { return e.path == "/LevelCanvas/Finish/Win/View/Window/Next"; }));
}

TEST_P(LayoutTest, TheBotWins) {
  std::string log;
  const int code = App(fmt::format("--autoplay win --dt {} --seconds 120", kDt), log);
  EXPECT_EQ(code, 0) << log;
  EXPECT_NE(log.find("autoplay: won scenes/levels/level-01.json at "), std::string::npos) << log;
}

// From the CSS-pixel phone to a desktop display, 9:21 to 21:9, and phones with a notch and a
// home bar (in portrait) or a notch beside a landscape column.
INSTANTIATE_TEST_SUITE_P(Shapes, LayoutTest,
                         ::testing::Values(Shape{360, 640, ""}, Shape{540, 960, ""}, Shape{1080, 1920, ""},
                                           Shape{1080, 2400, ""}, Shape{1080, 1080, ""}, Shape{1366, 768, ""},
                                           Shape{1920, 1080, ""}, Shape{1080, 2520, ""}, Shape{2520, 1080, ""},
                                           Shape{1080, 2400, "132,0,63,0"}, Shape{1170, 2532, "141,0,102,0"},
                                           Shape{2400, 1080, "0,132,63,132"}),
                         [](const ::testing::TestParamInfo<Shape>& info) { return info.param.name(); });

// Every level's connect phase on the tall, the wide and the notched shape: the bot's own first
// moves (the start tap and its first rope dragged onto a connector) replayed, then the dump read a
// second later — the interface still clear of every rope head, connector and the stretcher.
struct LevelShape {
  int level;
  Shape shape;
};

class LevelLayoutTest : public ::testing::TestWithParam<LevelShape>, protected AppRuns {
 protected:
  void SetUp() override {
    level = GetParam().level;
    shape = GetParam().shape;
    Open(fmt::format("level-{}-{}", level, shape.name()));
  }
  void TearDown() override { Close(HasFailure()); }

  // The bot's win at this level and shape, recorded: its exit code, its log and the recording. Both
  // tests of a level and shape start from the same run (the same arguments play the same game), so
  // it is played once a process.
  struct BotWin {
    int code = -1;
    std::string log, recording;
  };
  const BotWin& Bot() const {
    static std::map<std::string, BotWin> runs;
    const std::string key = fmt::format("{}/{}", level, shape.name());
    if (auto it = runs.find(key); it != runs.end()) return it->second;
    const fs::path recording = dir / "bot.input";
    BotWin run;
    run.code = App(fmt::format("--autoplay win --dt {} --seconds 200 --record '{}'", kDt, recording.string()), run.log);
    std::ifstream in(recording);
    std::stringstream text;
    text << in.rdbuf();
    run.recording = text.str();
    return runs.emplace(key, std::move(run)).first->second;
  }
};

TEST_P(LevelLayoutTest, TheInterfaceLeavesThePlayClear) {
  const BotWin& bot = Bot();
  ASSERT_EQ(bot.code, 0) << bot.log;
  // Up to the release that attaches the first rope (the second release: the first is the start tap).
  std::istringstream in(bot.recording);
  std::stringstream cut;
  int ups = 0;
  double attached = 0;
  for (std::string line; ups < 2 && std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    cut << line << "\n";
    std::istringstream words(line);
    std::string verb;
    words >> attached >> verb;
    if (verb == "up") ++ups;
  }
  ASSERT_EQ(ups, 2) << "the bot's recording has no first drop";
  const Dump d = Play("connect", cut.str(), attached + 1.0);
  const std::string where = fmt::format("level {} at {}: ", level, shape.name());
  ASSERT_TRUE(d.At("/LevelCanvas/GameView/View/FlyButton")["activeInHierarchy"].get<bool>())
      << where << "the fly button is not shown with a rope attached";
  std::vector<Dump::Element> buttons;
  CheckInterface(d, where + "connect phase", buttons);
  CheckPlayClear(d, where);
}

// A screenshot read back (PNG rows top first; the dump's rects count y from the bottom).
class Shot {
 public:
  explicit Shot(const fs::path& file) {
    int n = 0;
    unsigned char* p = stbi_load(file.string().c_str(), &w_, &h_, &n, 3);
    if (!p) throw std::runtime_error("cannot read " + file.string());
    px_.assign(p, p + static_cast<std::size_t>(w_) * static_cast<std::size_t>(h_) * 3);
    stbi_image_free(p);
  }
  int width() const { return w_; }
  int height() const { return h_; }
  // Linear colour of the pixel at (x, y), y from the bottom.
  glm::vec3 At(int x, int y) const {
    const std::size_t i = (static_cast<std::size_t>(h_ - 1 - y) * static_cast<std::size_t>(w_) + static_cast<std::size_t>(x)) * 3;
    return {px_[i] / 255.f, px_[i + 1] / 255.f, px_[i + 2] / 255.f};
  }

 private:
  int w_ = 0, h_ = 0;
  std::vector<unsigned char> px_;
};

// The relative luminance of an sRGB colour and the contrast ratio of two, as the web's accessibility
// guidelines define them.
float Luminance(glm::vec3 c) {
  auto lin = [](float v) { return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f); };
  return 0.2126f * lin(c.r) + 0.7152f * lin(c.g) + 0.0722f * lin(c.b);
}
float Contrast(glm::vec3 a, glm::vec3 b) {
  const float la = Luminance(a), lb = Luminance(b);
  return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

// Every text and icon of the interface shown in the screenshot against what lies behind it: the
// pixels of a band just outside its rect. A text drawn with an outline that stands 4.5:1 from its
// fill reads whatever lies behind (the outline is what borders each glyph); any other text, and
// every icon, must stand 4.5:1 from nine in ten of the pixels around it.
void CheckContrast(const Dump& d, const Shot& shot, const std::string& where) {
  constexpr float kMin = 4.5f;
  constexpr int kBand = 5;
  int checked = 0;
  for (const json& o : d.root()["objects"]) {
    const std::string path = o["path"];
    if (path.rfind("/LevelCanvas/", 0) != 0 || !o["activeInHierarchy"].get<bool>() || !o.contains("screenRect")) continue;
    if (path.size() > 7 && path.compare(path.size() - 7, 7, "/Shadow") == 0) continue;  // an outline, below
    std::optional<glm::vec3> fill, outline;
    bool icon = false;
    for (const json& c : o["components"]) {
      if (!c.value("enabled", true)) continue;
      const json& f = c["fields"];
      if (c["type"] == "engine::ui::Text" && !f.value("text", std::string()).empty()) {
        fill = Vec3(f["color"]);
        if (f.value("outlineWidth", 0.f) >= 2.f && f["outlineColor"][3].get<float>() > 0.9f) outline = Vec3(f["outlineColor"]);
      }
      if (c["type"] == "engine::ui::Image" && f["sprite"].is_object() &&
          f["sprite"].value("asset", std::string()).find("sprites/icons/") != std::string::npos && f["color"][3].get<float>() > 0.5f) {
        fill = Vec3(f["color"]);
        icon = true;
      }
    }
    if (!fill) continue;
    // An icon drawn over a dark copy of itself a little larger (the hand cursors' "Shadow") is
    // outlined by it, as an outlined text is.
    if (icon && path.size() > 5 && path.compare(path.size() - 5, 5, "/Hand") == 0) {
      const std::string shadow = path.substr(0, path.size() - 5) + "/Shadow";
      if (d.Has(shadow))
        for (const json& c : d.At(shadow)["components"])
          if (c["type"] == "engine::ui::Image" && c["fields"]["color"][3].get<float>() > 0.9f) outline = Vec3(c["fields"]["color"]);
    }
    if (outline && Contrast(*fill, *outline) >= kMin) {
      ++checked;
      continue;
    }
    const Box r = Box::Of(o["screenRect"]);
    std::vector<float> ratios;
    auto sample = [&](int x, int y) {
      if (x >= 0 && y >= 0 && x < shot.width() && y < shot.height()) ratios.push_back(Contrast(*fill, shot.At(x, y)));
    };
    const int x0 = static_cast<int>(std::floor(r.x0)) - kBand, x1 = static_cast<int>(std::ceil(r.x1)) + kBand;
    const int y0 = static_cast<int>(std::floor(r.y0)) - kBand, y1 = static_cast<int>(std::ceil(r.y1)) + kBand;
    for (int x = x0; x < x1; ++x)
      for (int k = 0; k < kBand; ++k) sample(x, y0 + k), sample(x, y1 - 1 - k);
    for (int y = y0 + kBand; y < y1 - kBand; ++y)
      for (int k = 0; k < kBand; ++k) sample(x0 + k, y), sample(x1 - 1 - k, y);
    if (ratios.empty()) continue;
    std::sort(ratios.begin(), ratios.end());
    const float tenth = ratios[ratios.size() / 10];
    ++checked;
    EXPECT_GE(tenth, kMin) << where << (icon ? "the icon " : "the text ") << path << " " << r.str() << " stands only "
                           << tenth << ":1 from a tenth of what lies around it";
  }
  EXPECT_GT(checked, 2) << where << "no texts or icons found";
}

// Every level's connect view (the bot's first rope on) and flight (4 s into the climb) at 540×960,
// each screenshot's texts and icons held to the contrast above.
TEST_P(LevelLayoutTest, EveryTextAndIconStandsOutFromWhatLiesBehindIt) {
  if (shape.name() != "540x960") GTEST_SKIP() << "measured at 540x960";
  const BotWin& bot = Bot();
  ASSERT_EQ(bot.code, 0) << bot.log;
  std::string log;
  std::vector<std::pair<double, std::string>> lines;
  {
    std::istringstream in(bot.recording);
    for (std::string line; std::getline(in, line);) {
      if (line.empty() || line[0] == '#') continue;
      std::istringstream words(line);
      double t = 0;
      words >> t;
      lines.emplace_back(t, line);
    }
  }
  // The connect phase a second after the first rope's drop (the second release), and the flight 4 s
  // after the fly button's press (the first press held for more than 3 s).
  double connect = -1, fly = -1;
  int ups = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].second.find(" up ") != std::string::npos && ++ups == 2) connect = lines[i].first + 1.0;
    if (fly < 0 && lines[i].second.find(" down ") != std::string::npos)
      for (std::size_t j = i + 1; j < lines.size(); ++j)
        if (lines[j].second.find(" up ") != std::string::npos) {
          if (lines[j].first - lines[i].first > 3.0) fly = lines[i].first + 4.0;
          break;
        }
  }
  ASSERT_GT(connect, 0) << "no first drop in the bot's recording";
  ASSERT_GT(fly, 0) << "no fly-button hold in the bot's recording";
  for (const auto& [name, at] : {std::pair<std::string, double>{"connect", connect}, {"flight", fly}}) {
    std::stringstream cut;
    for (const auto& [t, line] : lines)
      if (t <= at) cut << line << "\n";
    const fs::path input = dir / (name + ".input"), dump = dir / (name + ".json"), png = dir / (name + ".png");
    std::ofstream(input) << cut.str();
    ASSERT_EQ(App(fmt::format("--input '{}' --dt {} --seconds {:.4f} --dump '{}' --screenshot '{}' --at {:.4f}", input.string(),
                              kDt, at, dump.string(), png.string(), at - 0.01),
                  log),
              0)
        << log;
    CheckContrast(Dump(dump), Shot(png), fmt::format("level {} {}: ", level, name));
  }
}

std::vector<LevelShape> EveryLevel() {
  std::vector<LevelShape> out;
  for (int level = 1; level <= HELI_LAYOUT_LEVELS; ++level)
    for (const Shape& shape : {Shape{540, 960, ""}, Shape{1080, 2520, ""}, Shape{1920, 1080, ""}, Shape{1080, 2400, "132,0,63,0"}})
      out.push_back({level, shape});
  return out;
}

INSTANTIATE_TEST_SUITE_P(Levels, LevelLayoutTest, ::testing::ValuesIn(EveryLevel()),
                         [](const ::testing::TestParamInfo<LevelShape>& info) {
                           return fmt::format("level_{:02d}_{}", info.param.level, info.param.shape.name());
                         });

}  // namespace

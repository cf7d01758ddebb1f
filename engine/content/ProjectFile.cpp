// content/project.json, read through a field table like every other content file, so that its
// errors read "content/project.json:LINE:COL: project.FIELD: message" and an unknown key is an
// error as anywhere else.
#include "engine/content/Content.h"
#include "engine/content/Json.h"
#include "engine/content/LoadContext.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace engine::content {

namespace {

// "physics": gravity and the solver's step settings.
struct PhysicsBlock {
  // Each default is taken from a fresh ProjectSettings, so a key the file leaves out keeps the
  // engine's own value and there is no second set of defaults to maintain.
  Vector3 gravity = ProjectSettings{}.gravity;
  int substeps = ProjectSettings{}.physicsSubsteps;
  int solverIterations = ProjectSettings{}.solverIterations;
};

// The settings as a content object, the field table's target; its defaults are ProjectSettings'.
class ProjectFile : public Object {
 public:
  static const FieldTable& Fields();
  ProjectSettings Settings() const;

  std::string name = ProjectSettings{}.name;
  std::vector<std::string> scenes;
  std::array<std::string, 32> layers = ProjectSettings{}.layers;
  std::vector<std::pair<int, int>> ignoreCollisions;
  std::vector<std::string> tags = ProjectSettings{}.tags;
  TimeSettings time;
  PhysicsBlock physics;
  // Width over height; 0 stands for no limit and stays when the file gives no "maxAspect".
  float screenMaxAspect = 0.f;
  // Empty stands for "auto", so leaving the key out and writing "auto" give the same result.
  std::optional<float> renderScale;
};

// "ignoreCollisions" names layers: its codec reads the layers already read from the same file.
struct ProjectContext : detail::BasicContext {
  // Not owned. It must point at the layers array being filled before "ignoreCollisions" is read,
  // since LayersOf dereferences it without a check.
  const std::array<std::string, 32>* layers = nullptr;
};

// The codecs receive only the base context, so the cast recovers the project's own. With any other
// kind of context the reference cast throws std::bad_cast, which ties LayerPairsCodec to
// LoadProjectSettings.
const std::array<std::string, 32>& LayersOf(ReadContext& ctx) { return *dynamic_cast<ProjectContext&>(ctx).layers; }

// The listed scenes replace the whole vector, in file order and with duplicates kept. Each path is
// stored in its normalized form, and a bad one is reported at its own element. As in the other
// codecs, the code after a Fail call counts on that call not returning: here `*p` would otherwise
// read an empty result.
struct ScenesCodec {
  static void Read(std::vector<std::string>& out, const Json& v, ReadContext& ctx) {
    if (!v.is_array()) ctx.FailExpected(v, "an array of content paths");
    out.clear();
    for (const Json& e : v) {
      if (!e.is_string()) ctx.FailExpected(e, "a content path");
      std::string error;
      auto p = NormalizeContentPath(e.get_ref<const std::string&>(), &error);
      if (!p) ctx.Fail(e, error);
      out.push_back(*p);
    }
  }
  static Json Write(const std::vector<std::string>& scenes) { return scenes; }
};

// Reads into the existing array without clearing it, so a layer the file does not list keeps its
// default name: {"8": "Enemy"} changes slot 8 alone. Write leaves out the unnamed slots.
struct LayersCodec {
  static void Read(std::array<std::string, 32>& out, const Json& v, ReadContext& ctx) {
    if (!v.is_object()) ctx.FailExpected(v, "an object of layer number to name");
    for (auto it = v.begin(); it != v.end(); ++it) {
      const std::string& k = it.key();
      char* end = nullptr;
      const long n = std::strtol(k.c_str(), &end, 10);
      // strtol turns an empty key into 0 with `end` at the terminator, so without the first test
      // "" would name layer 0. The `*end` test refuses trailing text such as "3x", and a number
      // too large for long is clamped by strtol and then fails the upper bound.
      if (k.empty() || *end != 0 || n < 0 || n > 31)
        ctx.FailKey(it.value(), fmt::format("layer \"{}\" is not a number from 0 to 31", k));
      Codec<std::string>::Read(out[static_cast<size_t>(n)], it.value(), ctx);
    }
  }
  static Json Write(const std::array<std::string, 32>& layers) {
    Json j = Json::object();
    for (size_t i = 0; i < layers.size(); ++i)
      if (!layers[i].empty()) j[std::to_string(i)] = layers[i];
    return j;
  }
};

// Reads pairs such as ["Player", 8], where each side is a layer's name or its number, and stores
// both as numbers. Write puts out the numbers, which LayerOf accepts again, so writing needs no
// layer names.
struct LayerPairsCodec {
  static int LayerOf(const Json& e, ReadContext& ctx) {
    if (e.is_number()) return static_cast<int>(detail::ReadSigned(e, ctx, 0, 31));
    if (!e.is_string()) ctx.FailExpected(e, "a layer name");
    const auto& layers = LayersOf(ctx);
    const std::string& name = e.get_ref<const std::string&>();
    // The lowest matching slot wins when two layers share a name. The array already holds the
    // file's names along with the defaults of unlisted layers, so either kind can be used here.
    for (int i = 0; i < 32; ++i)
      if (layers[static_cast<size_t>(i)] == name) return i;
    ctx.Fail(e, fmt::format("unknown layer \"{}\"", name));
  }
  static void Read(std::vector<std::pair<int, int>>& out, const Json& v, ReadContext& ctx) {
    if (!v.is_array()) ctx.FailExpected(v, "an array of layer pairs");
    out.clear();
    for (const Json& pair : v) {
      if (!pair.is_array() || pair.size() != 2) ctx.FailExpected(pair, "a pair of layer names");
      out.emplace_back(LayerOf(pair[0], ctx), LayerOf(pair[1], ctx));
    }
  }
  static Json Write(const std::vector<std::pair<int, int>>& pairs) {
    Json a = Json::array();
    for (auto [x, y] : pairs) a.push_back(Json::array({x, y}));
    return a;
  }
};

struct TagsCodec {
  // The built-in tags are always there, first.
  static void Read(std::vector<std::string>& out, const Json& v, ReadContext& ctx) {
    // Works on a local list and moves it over the target at the end, so a read that throws leaves
    // the earlier tags as they were.
    std::vector<std::string> tags;
    Codec<std::vector<std::string>>::Read(tags, v, ctx);
    // Each missing tag goes in at the front, so the later one ends up first: ["Enemy"] becomes
    // ["MainCamera", "Enemy"] and then ["Untagged", "MainCamera", "Enemy"]. A built-in tag that
    // the file lists itself keeps its place and is not added twice.
    for (const char* builtin : {"MainCamera", "Untagged"})
      if (std::find(tags.begin(), tags.end(), builtin) == tags.end()) tags.insert(tags.begin(), builtin);
    out = std::move(tags);
  }
  static Json Write(const std::vector<std::string>& tags) { return tags; }
};

float PositiveFloat(const Json& v, ReadContext& ctx) {
  const double d = detail::ReadFloating(v, ctx);
  // Written as a negated comparison so that NaN is refused along with zero and negative numbers.
  if (!(d > 0)) ctx.Fail(v, fmt::format("expected a positive number, got {}", v.dump()));
  return static_cast<float>(d);
}

// The steps the frame loop can run: a fixed step of 0.1 ms (10,000 steps a second of game time) to
// 0.1 s, a largest frame step of 0.1 ms to 1 s.
constexpr Range kFixedStepRange{1e-4, 0.1};
// Wider than the fixed step's range: 0.5 is accepted as a largest frame step but not as a fixed
// step.
constexpr Range kFrameStepRange{1e-4, 1.0};
// Gravity the solver can integrate at those steps, in m/s² a component: up to 100 g either way.
constexpr Range kGravityRange{-1000.0, 1000.0};

// Either key may be missing and then keeps its default. A value must first be positive and then
// lie in its range, so 0 gets the message about positive numbers, while a fixed step of 0.5 is
// left to the range check.
struct TimeCodec {
  static void Read(TimeSettings& out, const Json& v, ReadContext& ctx) {
    if (!v.is_object()) ctx.FailExpected(v, "an object {\"fixedDeltaTime\", \"maximumDeltaTime\"}");
    ctx.CheckKeys(v, {"fixedDeltaTime", "maximumDeltaTime"});
    if (auto f = v.find("fixedDeltaTime"); f != v.end()) {
      out.fixedDeltaTime = PositiveFloat(*f, ctx);
      detail::CheckRange(*f, ctx, kFixedStepRange);
    }
    if (auto f = v.find("maximumDeltaTime"); f != v.end()) {
      out.maximumDeltaTime = PositiveFloat(*f, ctx);
      detail::CheckRange(*f, ctx, kFrameStepRange);
    }
  }
  static Json Write(const TimeSettings& t) {
    return Json{{"fixedDeltaTime", FloatJson(t.fixedDeltaTime)}, {"maximumDeltaTime", FloatJson(t.maximumDeltaTime)}};
  }
};

struct PhysicsCodec {
  static int Count(const Json& v, int lo, int hi, ReadContext& ctx) {
    // The type test comes first, so 8.0, which the parser holds as a floating-point number, is
    // refused even though it is whole. Comparing as long long before narrowing keeps a huge value
    // from wrapping into the allowed range as an int.
    if (!v.is_number_integer() || v.get<long long>() < lo || v.get<long long>() > hi)
      ctx.Fail(v, fmt::format("expected a whole number from {} to {}, got {}", lo, hi, v.dump()));
    return v.get<int>();
  }
  // Unknown keys are refused before anything is stored, and each absent key leaves its default in
  // place. Both bounds given to Count are allowed values.
  static void Read(PhysicsBlock& out, const Json& v, ReadContext& ctx) {
    if (!v.is_object()) ctx.FailExpected(v, "an object {\"gravity\", \"substeps\", \"solverIterations\"}");
    ctx.CheckKeys(v, {"gravity", "substeps", "solverIterations"});
    if (auto g = v.find("gravity"); g != v.end()) InRange<Vector3, kGravityRange>::Read(out.gravity, *g, ctx);
    if (auto n = v.find("substeps"); n != v.end()) out.substeps = Count(*n, 1, 16, ctx);
    if (auto n = v.find("solverIterations"); n != v.end()) out.solverIterations = Count(*n, 1, 200, ctx);
  }
  static Json Write(const PhysicsBlock& p) {
    return Json{{"gravity", Codec<Vector3>::Write(p.gravity)}, {"substeps", p.substeps},
                {"solverIterations", p.solverIterations}};
  }
};

// "screen": { "maxAspect": [W, H] }: two positive numbers, kept as W / H.
struct ScreenCodec {
  static void Read(float& maxAspect, const Json& v, ReadContext& ctx) {
    if (!v.is_object()) ctx.FailExpected(v, "an object {\"maxAspect\"}");
    ctx.CheckKeys(v, {"maxAspect"});
    if (auto a = v.find("maxAspect"); a != v.end()) {
      if (!a->is_array() || a->size() != 2) ctx.FailExpected(*a, "[width, height], such as [9, 16]");
      // Only the ratio is kept: [9, 16] becomes 0.5625. Both numbers must be positive, which also
      // rules out a division by zero.
      maxAspect = PositiveFloat((*a)[0], ctx) / PositiveFloat((*a)[1], ctx);
    }
  }
  // The original width and height are gone by now, so the ratio is written over 1: 0.5625 gives
  // [0.5625, 1], which divides back to the same ratio.
  static Json Write(float maxAspect) { return Json{{"maxAspect", Json::array({FloatJson(maxAspect), 1})}}; }
};

// "render": { "scale": 0.5 to 1, or "auto" }: the 3D scene's render scale in a window.
struct RenderCodec {
  static void Read(std::optional<float>& scale, const Json& v, ReadContext& ctx) {
    if (!v.is_object()) ctx.FailExpected(v, "an object {\"scale\"}");
    ctx.CheckKeys(v, {"scale"});
    auto s = v.find("scale");
    if (s == v.end()) return;
    if (s->is_string() && s->get<std::string>() == "auto") {
      // Clears any scale already held, since empty is how "auto" is stored.
      scale.reset();
      return;
    }
    // The number test must come before the two get<double>() calls, which throw the JSON library's
    // own type error on another kind of value. Any string but "auto" therefore ends in the message
    // below.
    if (!s->is_number() || s->get<double>() < 0.5 || s->get<double>() > 1.0)
      ctx.Fail(*s, fmt::format("expected \"auto\" or a number from 0.5 to 1, got {}", s->dump()));
    scale = s->get<float>();
  }
  static Json Write(const std::optional<float>& scale) {
    return Json{{"scale", scale ? FloatJson(*scale) : Json("auto")}};
  }
};

const FieldTable& ProjectFile::Fields() {
  // Built once, on the first call, and shared by later ones, so the returned reference stays
  // valid.
  static const auto table = FieldTable::Of<ProjectFile>({
      HELI_FIELD(ProjectFile, name),
      Field<ScenesCodec>("scenes", &ProjectFile::scenes),
      // Layers before ignoreCollisions, which names them (fields are read in table order).
      Field<LayersCodec>("layers", &ProjectFile::layers),
      Field<LayerPairsCodec>("ignoreCollisions", &ProjectFile::ignoreCollisions),
      Field<TagsCodec>("tags", &ProjectFile::tags),
      Field<TimeCodec>("time", &ProjectFile::time),
      Field<PhysicsCodec>("physics", &ProjectFile::physics),
      Field<ScreenCodec>("screen", &ProjectFile::screenMaxAspect),
      Field<RenderCodec>("render", &ProjectFile::renderScale),
  });
  return table;
}

// Copies field by field, so a new member of ProjectFile must be added here too, or its value is
// read from the file and then dropped.
ProjectSettings ProjectFile::Settings() const {
  ProjectSettings s;
  s.name = name;
  s.scenes = scenes;
  s.layers = layers;
  s.ignoreCollisions = ignoreCollisions;
  s.tags = tags;
  // The time settings are a base class of ProjectSettings, so this assigns just that part of `s`.
  static_cast<TimeSettings&>(s) = time;
  s.gravity = physics.gravity;
  s.physicsSubsteps = physics.substeps;
  s.solverIterations = physics.solverIterations;
  s.screenMaxAspect = screenMaxAspect;
  s.renderScale = renderScale;
  return s;
}

}  // namespace

ProjectSettings LoadProjectSettings() {
  auto doc = ReadDocument("project.json");
  ProjectFile file;
  ProjectContext ctx;
  ctx.doc = doc.get();
  // Points at the array inside `file`, not at a copy, so the names the "layers" field stores are
  // visible when "ignoreCollisions" is read. `file` and `doc` must both outlive the reading below.
  ctx.layers = &file.layers;
  detail::ApplyFields(file, ProjectFile::Fields(), "project", doc->root(), ctx, {}, nullptr);
  return file.Settings();
}

}  // namespace engine::content

#include "engine/render/ContentForms.h"

#include "engine/content/Json.h"

#include <string>

namespace engine::render {

using content::Json;
using content::ReadContext;

namespace {

constexpr const char* kPrimitiveList = "box, sphere, capsule, cylinder, plane or quad";

Vector3 ReadVec3(const Json& v, ReadContext& ctx) {
  Vector3 out;
  content::Codec<Vector3>::Read(out, v, ctx);
  return out;
}

std::string ReadString(const Json& v, ReadContext& ctx) {
  std::string s;
  content::Codec<std::string>::Read(s, v, ctx);
  return s;
}

AnimationPose ReadPose(const Json& v, ReadContext& ctx) {
  if (!v.is_object()) ctx.FailExpected(v, "a pose object");
  ctx.CheckKeys(v, {"position", "rotation", "scale"});
  AnimationPose p;
  if (auto it = v.find("position"); it != v.end()) p.position = ReadVec3(*it, ctx);
  if (auto it = v.find("rotation"); it != v.end()) p.rotation = ReadVec3(*it, ctx);
  if (auto it = v.find("scale"); it != v.end()) p.scale = ReadVec3(*it, ctx);
  return p;
}

Json WritePose(const AnimationPose& p) {
  Json o = Json::object();
  if (p.position) o["position"] = content::Codec<Vector3>::Write(*p.position);
  if (p.rotation) o["rotation"] = content::Codec<Vector3>::Write(*p.rotation);
  if (p.scale) o["scale"] = content::Codec<Vector3>::Write(*p.scale);
  return o;
}

const Json& Required(const Json& v, const char* key, ReadContext& ctx) {
  auto it = v.find(key);
  if (it == v.end()) ctx.Fail(v, std::string("missing \"") + key + "\"");
  return *it;
}

AnimationClip ReadClip(const Json& v, ReadContext& ctx) {
  if (!v.is_object()) ctx.FailExpected(v, "a clip object");
  const std::string type = ReadString(Required(v, "type", ctx), ctx);
  if (type == "spin") {
    ctx.CheckKeys(v, {"type", "target", "axis", "degreesPerSecond"});
    SpinClip c;
    if (auto it = v.find("target"); it != v.end()) c.target = ReadString(*it, ctx);
    if (auto it = v.find("axis"); it != v.end()) {
      c.axis = ReadVec3(*it, ctx);
      if (glm::length(c.axis) < 1e-6f) ctx.Fail(*it, "the spin axis must not be zero");
    }
    content::Codec<float>::Read(c.degreesPerSecond, Required(v, "degreesPerSecond", ctx), ctx);
    return c;
  }
  if (type == "blend") {
    ctx.CheckKeys(v, {"type", "parameter", "target", "from", "to"});
    BlendClip c;
    c.parameter = ReadString(Required(v, "parameter", ctx), ctx);
    if (auto it = v.find("target"); it != v.end()) c.target = ReadString(*it, ctx);
    c.from = ReadPose(Required(v, "from", ctx), ctx);
    c.to = ReadPose(Required(v, "to", ctx), ctx);
    return c;
  }
  ctx.Fail(Required(v, "type", ctx), "unknown clip type \"" + type + "\": expected spin or blend");
  return SpinClip{};  // not reached: Fail throws
}

}  // namespace

void MeshForm::Read(Ref<Mesh>& out, const Json& v, ReadContext& ctx) {
  if (v.is_string()) {
    auto type = PrimitiveFromName(v.get<std::string>());
    if (!type) ctx.Fail(v, "unknown mesh \"" + v.get<std::string>() + "\": expected " + kPrimitiveList + ", or an asset");
    out = &Mesh::Primitive(*type);
    return;
  }
  if (v.is_null()) {
    out = nullptr;
    return;
  }
  if (!v.is_object()) ctx.FailExpected(v, std::string("a primitive name (") + kPrimitiveList + ") or an asset");
  out = Ref<Mesh>(dynamic_cast<Mesh*>(content::detail::ReadRef(v, ctx, content::RefTargetOf<Mesh>())));
}

Json MeshForm::Write(const Ref<Mesh>& mesh) {
  const Mesh* m = mesh.get();
  if (m && m->primitiveType()) return std::string(PrimitiveName(*m->primitiveType()));
  return content::detail::RefJson(m, content::RefTargetOf<Mesh>());
}

void MaterialForm::Read(MaterialSlot& out, const Json& v, ReadContext& ctx) {
  if (v.is_null()) {
    out = {};
    return;
  }
  if (!v.is_object()) ctx.FailExpected(v, "a material asset or an inline material object");
  if (v.contains("asset")) {
    out = {Ref<Material>(dynamic_cast<Material*>(content::detail::ReadRef(v, ctx, content::RefTargetOf<Material>()))),
           nullptr};
    return;
  }
  ctx.CheckKeys(v, {"color", "renderMode", "shader", "renderQueue"});
  std::string shader = Material::kDefaultShader;
  if (auto it = v.find("shader"); it != v.end()) shader = ReadString(*it, ctx);
  auto m = std::make_shared<Material>(shader);
  m->SetName("Inline");
  if (auto it = v.find("renderMode"); it != v.end()) {
    RenderMode mode{};
    content::Codec<RenderMode>::Read(mode, *it, ctx);
    m->SetRenderMode(mode);
  }
  if (auto it = v.find("renderQueue"); it != v.end()) {
    int queue = 0;
    content::Codec<int>::Read(queue, *it, ctx);
    m->SetRenderQueue(queue);
  }
  if (auto it = v.find("color"); it != v.end()) {
    Color c;
    content::Codec<Color>::Read(c, *it, ctx);
    m->SetColor(c);
  }
  out = {nullptr, std::move(m)};
}

Json MaterialForm::Write(const MaterialSlot& slot) {
  if (const Material* m = slot.inlined.get()) {
    Json o = Json::object();
    o["color"] = content::Codec<Color>::Write(m->color());
    o["renderMode"] = content::Codec<RenderMode>::Write(m->renderMode());
    if (m->shader() != Material::kDefaultShader) o["shader"] = m->shader();
    Material probe;
    probe.SetRenderMode(m->renderMode());
    if (m->renderQueue() != probe.renderQueue()) o["renderQueue"] = m->renderQueue();
    return o;
  }
  return content::detail::RefJson(slot.asset.get(), content::RefTargetOf<Material>());
}

void MaterialForm::Copy(MaterialSlot& dst, const MaterialSlot& src, const content::CloneContext&) {
  dst.asset = src.asset;
  dst.inlined.reset();
  if (src.inlined) {
    std::shared_ptr<Material> copy = src.inlined->Clone();
    copy->SetName(src.inlined->name());
    dst.inlined = std::move(copy);
  }
}

void OptionalColorForm::Read(std::optional<Color>& out, const Json& v, ReadContext& ctx) {
  if (v.is_null()) {
    out.reset();
    return;
  }
  Color c;
  content::Codec<Color>::Read(c, v, ctx);
  out = c;
}

Json OptionalColorForm::Write(const std::optional<Color>& c) {
  return c ? content::Codec<Color>::Write(*c) : Json(nullptr);
}

void ClipsForm::Read(std::vector<AnimationClip>& out, const Json& v, ReadContext& ctx) {
  if (!v.is_array()) ctx.FailExpected(v, "an array of clips");
  std::vector<AnimationClip> clips;
  for (const Json& c : v) clips.push_back(ReadClip(c, ctx));
  out = std::move(clips);
}

Json ClipsForm::Write(const std::vector<AnimationClip>& clips) {
  Json a = Json::array();
  for (const AnimationClip& clip : clips) {
    Json o = Json::object();
    if (auto* s = std::get_if<SpinClip>(&clip)) {
      o["type"] = "spin";
      o["target"] = s->target;
      o["axis"] = content::Codec<Vector3>::Write(s->axis);
      o["degreesPerSecond"] = content::FloatJson(s->degreesPerSecond);
    } else if (auto* b = std::get_if<BlendClip>(&clip)) {
      o["type"] = "blend";
      o["parameter"] = b->parameter;
      o["target"] = b->target;
      o["from"] = WritePose(b->from);
      o["to"] = WritePose(b->to);
    }
    a.push_back(std::move(o));
  }
  return a;
}

void MeshForm::Write(const Ref<Mesh>& mesh, Json& out) { out = Write(mesh); }
void MaterialForm::Write(const MaterialSlot& slot, Json& out) { out = Write(slot); }
void OptionalColorForm::Write(const std::optional<Color>& c, Json& out) { out = Write(c); }
void ClipsForm::Write(const std::vector<AnimationClip>& clips, Json& out) { out = Write(clips); }

}  // namespace engine::render

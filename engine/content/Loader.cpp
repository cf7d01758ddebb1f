#include "engine/content/Loader.h"

#include "engine/content/Content.h"
#include "engine/content/ContentError.h"
#include "engine/content/Json.h"
#include "engine/content/LoadContext.h"
#include "engine/content/Registry.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"

#include <fmt/format.h>

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <unordered_map>

namespace engine::content {

namespace {

using detail::BasicContext;

// Deeper hierarchies are a content error (the build recurses once per level).
constexpr int kMaxObjectDepth = 128;

// Reads values inside a scene (or a template being built): reference paths resolve from `holder`
// (relative) or from `pathRoot` — the template root — or the scene (absolute).
class SceneContext : public BasicContext {
 public:
  Scene* scene = nullptr;
  GameObject* holder = nullptr;
  GameObject* pathRoot = nullptr;
  bool refsReady = false;

  Object* Resolve(const Json& v, const RefTarget& target) override;
  // The object a path names; `shared` gets the first step where two siblings bear the name taken
  // (the first of them is used), as "/A has 2 children named B".
  GameObject* FindObject(std::string_view path, bool& leftTemplate, std::string& shared) const;
  // Logs a warning about `at` in the form of a content error.
  void Warn(const Json& at, std::string_view message) const {
    log::warning("{}", ContentError::Format(doc ? doc->displayName() : std::string(), doc ? doc->PositionOf(at) : Position{},
                                            objectPath, field, message));
  }
};

// The first of `candidates` named `name`; `count` gets how many bear it.
template <typename Range, typename GetObject>
GameObject* FirstNamed(const Range& candidates, std::string_view name, GetObject object, int& count) {
  GameObject* first = nullptr;
  count = 0;
  for (auto* c : candidates) {
    GameObject& go = object(c);
    if (go.name() != name) continue;
    if (!first) first = &go;
    ++count;
  }
  return first;
}

GameObject* SceneContext::FindObject(std::string_view path, bool& leftTemplate, std::string& shared) const {
  auto noteShared = [&](int count, std::string_view where, std::string_view seg) {
    if (count > 1 && shared.empty())
      shared = fmt::format("{} has {} {} named \"{}\"", where, count, where == "the scene" ? "roots" : "children", seg);
  };
  bool sceneLevel = false;
  GameObject* cur = holder;
  if (!path.empty() && path.front() == '/') {
    cur = pathRoot;
    sceneLevel = pathRoot == nullptr;
  }
  size_t i = 0;
  while (i <= path.size()) {
    size_t j = path.find('/', i);
    if (j == std::string_view::npos) j = path.size();
    std::string_view seg = path.substr(i, j - i);
    i = j + 1;
    if (seg.empty() || seg == ".") continue;
    if (seg == "..") {
      if (sceneLevel || !cur) return nullptr;
      if (cur == pathRoot) {
        leftTemplate = true;
        return nullptr;
      }
      if (Transform* p = cur->transform().parent()) {
        cur = &p->gameObject();
      } else {
        cur = nullptr;
        sceneLevel = true;
      }
      continue;
    }
    int count = 0;
    if (sceneLevel) {
      cur = FirstNamed(scene->GetRootGameObjects(), seg, [](GameObject* r) -> GameObject& { return *r; }, count);
      if (!cur) return nullptr;
      noteShared(count, "the scene", seg);
      sceneLevel = false;
    } else {
      if (!cur) return nullptr;
      GameObject* parent = cur;
      cur = FirstNamed(parent->transform().children(), seg, [](Transform* t) -> GameObject& { return t->gameObject(); }, count);
      if (!cur) return nullptr;
      noteShared(count, parent->path(), seg);
    }
  }
  return sceneLevel ? nullptr : cur;
}

Component* FirstOfEntry(GameObject& go, const TypeEntry& e) {
  for (auto& c : go.components())
    if (e.isInstance && e.isInstance(*c)) return c.get();
  return nullptr;
}

Object* SceneContext::Resolve(const Json& v, const RefTarget& target) {
  if (target.kind == RefKind::Asset || (v.contains("asset") && !v.contains("ref"))) return ResolveAsset(v, target);
  if (!refsReady) throw std::logic_error("content: a scene reference was read before the scene was built");
  const Json& p = v.at("ref");
  if (!p.is_string()) FailExpected(p, "an object path");
  const std::string& path = p.get_ref<const std::string&>();
  bool left = false;
  std::string shared;
  GameObject* go = FindObject(path, left, shared);
  if (!go) Fail(p, left ? fmt::format("\"{}\" leaves the template", path) : fmt::format("\"{}\" names no object", path));
  if (!shared.empty()) Warn(p, fmt::format("\"{}\" is ambiguous: {}; the first is used", path, shared));
  if (target.kind == RefKind::GameObject) return go;
  if (target.kind == RefKind::Transform) return &go->transform();
  if (auto comp = v.find("component"); comp != v.end()) {
    if (!comp->is_string()) FailExpected(*comp, "a component type name");
    std::string error;
    const TypeEntry* e = ComponentRegistry::Instance().Find(comp->get<std::string>(), TypeKind::Component, &error);
    if (!e) Fail(*comp, error);
    Component* found = FirstOfEntry(*go, *e);
    if (!found) Fail(*comp, fmt::format("\"{}\" has no {}", path, e->shortName));
    if (target.accepts && !target.accepts(found))
      Fail(*comp, fmt::format("{} is not a {}", e->shortName, ShortTypeName(*target.type)));
    return found;
  }
  if (target.kind == RefKind::Any) return go;
  Component* c = target.findOn ? target.findOn(*go) : nullptr;
  if (!c) Fail(p, fmt::format("\"{}\" has no {}", path, ShortTypeName(*target.type)));
  return c;
}

// The keys given beside "template" by the files that instantiate it, outermost first.
struct Overlay {
  const Json* object;
  const Document* doc;
};

struct Placement {
  Vector3 position;
  Quaternion rotation;
};

class Builder {
 public:
  Builder(World& w, Scene& s, Transform* top) : world_(w), scene_(s), top_(top) {}

  std::vector<std::string> templates;  // template files being built, outermost first
  std::vector<std::shared_ptr<const Document>> keep;
  int depth = 0;  // objects being built inside each other, across template files

  GameObject& BuildObject(const Json& j, const Document& doc, Transform* parent, GameObject* pathRoot,
                          bool templateRoot, const std::vector<Overlay>& overlays);
  void ResolvePending();
  // Runs `build` inside a World batch, resolves the pending references, and closes the batch so
  // Awake/OnEnable run; on a content error the half-built objects are abandoned and it rethrows.
  template <typename F>
  void BuildInBatch(F&& build) {
    world_.BeginBatch();
    try {
      build();
      ResolvePending();
    } catch (...) {
      Abandon();
      world_.EndBatch();
      throw;
    }
    world_.EndBatch();
  }
  // After an error: nothing of the build wakes up, and it goes at the end of the frame.
  void Abandon();

 private:
  struct Pending {
    Object* owner;
    const FieldInfo* field;
    const Json* value;
    const Document* doc;
    std::string objectPath;
    std::string label;
    GameObject* holder;
    GameObject* pathRoot;
  };
  struct KeyValue {
    const Json* value = nullptr;
    const Document* doc = nullptr;
  };

  SceneContext Context(const Document& doc, std::string objectPath, GameObject* holder, GameObject* pathRoot) {
    SceneContext c;
    c.doc = &doc;
    c.objectPath = std::move(objectPath);
    c.scene = &scene_;
    c.holder = holder;
    c.pathRoot = pathRoot;
    return c;
  }
  static KeyValue Lookup(const char* key, const Json& j, const Document& doc, const std::vector<Overlay>& overlays) {
    for (const Overlay& o : overlays)
      if (auto it = o.object->find(key); it != o.object->end()) return {&*it, o.doc};
    if (auto it = j.find(key); it != j.end()) return {&*it, &doc};
    return {};
  }
  GameObject& BuildInstance(const Json& j, const Document& doc, Transform* parent, GameObject* pathRoot,
                            bool templateRoot, const std::vector<Overlay>& overlays);
  void ApplyObjectKeys(GameObject& go, const Json& j, const Document& doc, const std::vector<Overlay>& overlays);
  void BuildComponent(GameObject& go, const Json& j, const Document& doc, GameObject* pathRoot);
  void ApplyOverrides(const Json& j, const Document& doc, GameObject* refRoot, GameObject& root);
  void Defer(Object& owner, const FieldInfo& f, const Json& value, const SceneContext& ctx) {
    pending_.push_back({&owner, &f, &value, ctx.doc, ctx.objectPath, ctx.field, ctx.holder, ctx.pathRoot});
  }

  World& world_;
  Scene& scene_;
  Transform* top_;
  std::vector<GameObject*> built_;  // objects made at the top of the build
  std::vector<Pending> pending_;
};

GameObject& Builder::BuildObject(const Json& j, const Document& doc, Transform* parent, GameObject* pathRoot,
                                 bool templateRoot, const std::vector<Overlay>& overlays) {
  SceneContext ctx = Context(doc, parent ? parent->gameObject().path() : std::string(), nullptr, pathRoot);
  if (!j.is_object()) ctx.FailExpected(j, "an object");
  if (j.contains("template")) return BuildInstance(j, doc, parent, pathRoot, templateRoot, overlays);
  // One file's nesting is bounded when it is parsed; templates inside templates add up.
  if (depth >= kMaxObjectDepth) ctx.Fail(j, fmt::format("objects nested deeper than {} levels", kMaxObjectDepth));
  struct Level {
    int& depth;
    explicit Level(int& d) : depth(++d) {}
    ~Level() { --depth; }
  } level(depth);
  KeyValue name = Lookup("name", j, doc, overlays);
  {
    SceneContext keys = ctx;
    if (name.value && name.value->is_string()) keys.objectPath += "/" + name.value->get<std::string>();
    keys.CheckKeys(j, {"name", "active", "layer", "tag", "position", "rotation", "scale", "components", "children"});
  }
  if (!name.value) ctx.Fail(j, "object has no \"name\"");
  ctx.doc = name.doc;
  ctx.field = "name";
  if (!name.value->is_string()) ctx.FailExpected(*name.value, "a string");
  const std::string& n = name.value->get_ref<const std::string&>();
  if (n.find('/') != std::string::npos) ctx.Fail(*name.value, "a name cannot contain '/'");

  GameObject& go = world_.CreateGameObject(n, parent);
  if (parent == top_) built_.push_back(&go);
  if (&go.scene() != &scene_)
    throw std::logic_error("content: the scene being built is not the world's active scene");
  if (templateRoot) pathRoot = &go;
  ApplyObjectKeys(go, j, doc, overlays);

  ctx = Context(doc, go.path(), &go, pathRoot);
  if (auto cs = j.find("components"); cs != j.end()) {
    ctx.field = "components";
    if (!cs->is_array()) ctx.FailExpected(*cs, "an array of components");
    for (const Json& c : *cs) BuildComponent(go, c, doc, pathRoot);
  }
  if (auto ch = j.find("children"); ch != j.end()) {
    ctx.field = "children";
    if (!ch->is_array()) ctx.FailExpected(*ch, "an array of objects");
    for (const Json& c : *ch) BuildObject(c, doc, &go.transform(), pathRoot, false, {});
  }
  return go;
}

GameObject& Builder::BuildInstance(const Json& j, const Document& doc, Transform* parent, GameObject* pathRoot,
                                   bool templateRoot, const std::vector<Overlay>& overlays) {
  SceneContext ctx = Context(doc, parent ? parent->gameObject().path() : std::string(), nullptr, pathRoot);
  ctx.CheckKeys(j, {"template", "name", "active", "layer", "tag", "position", "rotation", "scale", "overrides"});
  const Json& t = j["template"];
  if (!t.is_string()) ctx.FailExpected(t, "a template path");
  std::string error;
  auto path = NormalizeContentPath(t.get<std::string>(), &error);
  if (!path) ctx.Fail(t, error);
  if (auto it = std::find(templates.begin(), templates.end(), *path); it != templates.end()) {
    std::vector<std::string> chain(it, templates.end());
    chain.push_back(*path);
    ctx.Fail(t, fmt::format("template {} includes itself: {}", *path, fmt::join(chain, " → ")));
  }
  if (!ContentFileExists(*path)) ctx.Fail(t, "no such file " + DisplayPath(*path));
  auto tdoc = LoadDocument(*path);
  keep.push_back(tdoc);

  std::vector<Overlay> inner = overlays;
  inner.push_back({&j, &doc});
  templates.push_back(*path);
  GameObject& root = BuildObject(tdoc->root(), *tdoc, parent, nullptr, true, inner);
  templates.pop_back();
  // "/" in this file's override values: the scene, the enclosing template's root — or this very
  // object when the instance is the root of a template file itself.
  ApplyOverrides(j, doc, templateRoot ? &root : pathRoot, root);
  return root;
}

void Builder::ApplyObjectKeys(GameObject& go, const Json& j, const Document& doc, const std::vector<Overlay>& overlays) {
  SceneContext ctx = Context(doc, go.path(), &go, nullptr);
  auto key = [&](const char* k) {
    KeyValue kv = Lookup(k, j, doc, overlays);
    if (kv.value) {
      ctx.doc = kv.doc;
      ctx.field = k;
    }
    return kv.value;
  };
  const ProjectSettings& settings = world_.settings();
  if (const Json* v = key("active")) {
    bool active = true;
    Codec<bool>::Read(active, *v, ctx);
    if (!active) go.SetActive(false);
  }
  if (const Json* v = key("layer")) {
    if (v->is_string()) {
      const std::string& name = v->get_ref<const std::string&>();
      auto it = std::find(settings.layers.begin(), settings.layers.end(), name);
      if (name.empty() || it == settings.layers.end()) ctx.Fail(*v, fmt::format("unknown layer \"{}\"", name));
      go.SetLayer(static_cast<int>(it - settings.layers.begin()));
    } else if (v->is_number()) {
      go.SetLayer(static_cast<int>(detail::ReadSigned(*v, ctx, 0, 31)));
    } else {
      ctx.FailExpected(*v, "a layer name");
    }
  }
  if (const Json* v = key("tag")) {
    std::string tag;
    Codec<std::string>::Read(tag, *v, ctx);
    if (std::find(settings.tags.begin(), settings.tags.end(), tag) == settings.tags.end())
      ctx.Fail(*v, fmt::format("unknown tag \"{}\"", tag));
    go.SetTag(tag);
  }
  Vector3 v3;
  if (const Json* v = key("position")) {
    Codec<Vector3>::Read(v3, *v, ctx);
    go.transform().SetLocalPosition(v3);
  }
  if (const Json* v = key("rotation")) {
    Codec<Vector3>::Read(v3, *v, ctx);
    go.transform().SetLocalRotation(math::Euler(v3));
  }
  if (const Json* v = key("scale")) {
    // A scale past 10^5 overflows the products of nested transforms (float range) long before it
    // makes sense for an object; negative ones mirror and are kept.
    static constexpr Range kScaleRange{-1e5, 1e5};
    Codec<Vector3>::Read(v3, *v, ctx);
    detail::CheckRange(*v, ctx, kScaleRange);
    go.transform().SetLocalScale(v3);
  }
}

void Builder::BuildComponent(GameObject& go, const Json& j, const Document& doc, GameObject* pathRoot) {
  SceneContext ctx = Context(doc, go.path(), &go, pathRoot);
  if (!j.is_object()) ctx.FailExpected(j, "a component {\"type\": NAME, …}");
  auto type = j.find("type");
  if (type == j.end()) ctx.Fail(j, "component has no \"type\"");
  if (!type->is_string()) ctx.FailExpected(*type, "a type name");
  std::string error;
  const TypeEntry* entry = ComponentRegistry::Instance().Find(type->get<std::string>(), TypeKind::Component, &error);
  if (!entry) ctx.Fail(*type, error);
  if (!entry->makeComponent) ctx.Fail(*type, fmt::format("{} cannot be added from content", entry->name));
  Component& c = go.AddComponent(entry->makeComponent());
  const FieldTable& table = *entry->fields;

  bool enabledIsField = table.Find("enabled") != nullptr;
  if (auto en = j.find("enabled"); en != j.end() && !enabledIsField) {
    ctx.field = entry->shortName + ".enabled";
    auto* b = dynamic_cast<Behaviour*>(&c);
    if (!b) ctx.FailKey(*en, "unknown field (\"enabled\" applies to behaviours)");
    bool enabled = true;
    Codec<bool>::Read(enabled, *en, ctx);
    if (!enabled) b->SetEnabled(false);
    ctx.field.clear();
  }
  auto defer = [&](const FieldInfo& f, const Json& value) { Defer(c, f, value, ctx); };
  if (enabledIsField)
    detail::ApplyFields(c, table, entry->shortName, j, ctx, {"type"}, defer);
  else
    detail::ApplyFields(c, table, entry->shortName, j, ctx, {"type", "enabled"}, defer);
}

void Builder::ApplyOverrides(const Json& j, const Document& doc, GameObject* refRoot, GameObject& root) {
  auto list = j.find("overrides");
  if (list == j.end()) return;
  SceneContext ctx = Context(doc, root.path(), &root, refRoot);
  ctx.field = "overrides";
  if (!list->is_array()) ctx.FailExpected(*list, "an array of overrides");
  for (const Json& o : *list) {
    ctx.objectPath = root.path();
    ctx.field = "overrides";
    if (!o.is_object()) ctx.FailExpected(o, "an override {\"path\", \"component\", \"field\", \"value\"}");
    ctx.CheckKeys(o, {"path", "component", "field", "value"});
    for (const char* k : {"path", "component", "field", "value"})
      if (!o.contains(k)) ctx.Fail(o, fmt::format("an override needs \"{}\"", k));
    const Json& pathV = o["path"];
    const Json& compV = o["component"];
    const Json& fieldV = o["field"];
    if (!pathV.is_string()) ctx.FailExpected(pathV, "a path relative to the template root");
    if (!compV.is_string()) ctx.FailExpected(compV, "a component type name");
    if (!fieldV.is_string()) ctx.FailExpected(fieldV, "a field name");

    std::string_view path = pathV.get_ref<const std::string&>();
    while (path.substr(0, 2) == "./") path.remove_prefix(2);
    GameObject* target = &root;
    if (!path.empty()) {
      Transform* t = root.transform().Find(path);
      if (!t) ctx.Fail(pathV, fmt::format("\"{}\" names no object in the template", path));
      target = &t->gameObject();
    }
    std::string error;
    const TypeEntry* e = ComponentRegistry::Instance().Find(compV.get<std::string>(), TypeKind::Component, &error);
    if (!e) ctx.Fail(compV, error);
    Component* c = FirstOfEntry(*target, *e);
    ctx.objectPath = target->path();
    if (!c) ctx.Fail(compV, fmt::format("no {} on this object", e->shortName));
    const TypeEntry* actual = ComponentRegistry::Instance().FindFor(*c);
    const std::string& shortName = actual ? actual->shortName : e->shortName;
    const std::string& name = fieldV.get_ref<const std::string&>();
    ctx.field = shortName + "." + name;
    const FieldInfo* f = actual ? actual->fields->Find(name) : nullptr;
    const Json& value = o["value"];
    if (!f) {
      auto* b = dynamic_cast<Behaviour*>(c);
      if (name != "enabled" || !b) ctx.Fail(fieldV, "unknown field");
      bool enabled = true;
      Codec<bool>::Read(enabled, value, ctx);
      b->SetEnabled(enabled);
      continue;
    }
    SceneContext vctx = Context(doc, target->path(), target, refRoot);
    vctx.field = ctx.field;
    if (f->sceneRefs)
      Defer(*c, *f, value, vctx);
    else
      f->Read(*c, value, vctx);
  }
}

void Builder::ResolvePending() {
  for (const Pending& p : pending_) {
    SceneContext ctx;
    ctx.doc = p.doc;
    ctx.objectPath = p.objectPath;
    ctx.field = p.label;
    ctx.scene = &scene_;
    ctx.holder = p.holder;
    ctx.pathRoot = p.pathRoot;
    ctx.refsReady = true;
    p.field->Read(*p.owner, *p.value, ctx);
  }
  pending_.clear();
}

void Builder::Abandon() {
  for (GameObject* go : built_) {
    go->SetActive(false);
    world_.Destroy(*go);
  }
  built_.clear();
  pending_.clear();
}

GameObject& BuildTemplate(std::string_view templatePath, Transform* parent, const Placement* placement,
                          const char* nameSuffix = "") {
  World& world = parent ? parent->gameObject().world() : World::current();
  Scene& scene = parent ? parent->gameObject().scene() : world.activeScene();
  std::string error;
  auto path = NormalizeContentPath(templatePath, &error);
  if (!path) throw ContentError(error);
  auto doc = LoadDocument(*path);
  Builder b(world, scene, parent);
  b.keep.push_back(doc);
  b.templates.push_back(*path);
  GameObject* root = nullptr;
  b.BuildInBatch([&] {
    root = &b.BuildObject(doc->root(), *doc, parent, nullptr, true, {});
    if (*nameSuffix) root->SetName(root->name() + nameSuffix);
    if (placement) root->transform().SetPositionAndRotation(placement->position, placement->rotation);
  });
  return *root;
}

// ------------------------------------------------------------------ cloning

class CloneMap : public CloneContext {
 public:
  std::unordered_map<const Object*, Object*> map;
  Object* Map(Object* original) const override {
    auto it = map.find(original);
    return it == map.end() ? original : it->second;
  }
};

struct Cloned {
  GameObject* root;
  CloneMap map;
};

Cloned Clone(const GameObject& original, Transform* parent, const Placement* placement) {
  World& world = original.world();
  auto& registry = ComponentRegistry::Instance();
  // The source subtree, taken before anything is made (the copy may go under the original).
  struct Node {
    const GameObject* src;
    int parent;
  };
  std::vector<Node> nodes;
  auto collect = [&](auto&& self, const GameObject& g, int p) -> void {
    int index = static_cast<int>(nodes.size());
    nodes.push_back({&g, p});
    for (Transform* c : g.transform().children()) self(self, c->gameObject(), index);
  };
  collect(collect, original, -1);

  struct Pair {
    const Component* src;
    Component* dst;
    const TypeEntry* entry;
  };
  std::vector<Pair> pairs;
  Cloned out{nullptr, {}};
  std::vector<GameObject*> made;
  world.BeginBatch();
  try {
    for (const Node& n : nodes) {
      const GameObject& src = *n.src;
      Transform* p = n.parent < 0 ? parent : &made[static_cast<size_t>(n.parent)]->transform();
      GameObject& go = world.CreateGameObject(n.parent < 0 ? src.name() + "(Clone)" : src.name(), p);
      made.push_back(&go);
      go.SetTag(src.tag());
      go.SetLayer(src.layer());
      if (!src.activeSelf()) go.SetActive(false);
      const Transform& st = src.transform();
      Transform& t = go.transform();
      t.SetLocalPosition(st.localPosition());
      t.SetLocalRotation(st.localRotation());
      t.SetLocalScale(st.localScale());
      out.map.map[&src] = &go;
      out.map.map[&st] = &t;
      for (const auto& c : src.components()) {
        if (c.get() == &st) continue;
        const Component& source = *c;
        const TypeEntry* e = registry.FindType(typeid(source));
        if (!e || !e->makeComponent) {
          log::warning("Instantiate: {} on {} is not registered; the copy goes without it", TypeName(typeid(source)), src.path());
          continue;
        }
        Component& d = go.AddComponent(e->makeComponent());
        if (auto* sb = dynamic_cast<const Behaviour*>(c.get()); sb && !sb->enabled())
          if (auto* db = dynamic_cast<Behaviour*>(&d)) db->SetEnabled(false);
        out.map.map[c.get()] = &d;
        pairs.push_back({c.get(), &d, e});
      }
    }
    out.root = made.front();
    if (placement)
      out.root->transform().SetPositionAndRotation(placement->position, placement->rotation);
    else if (!parent)
      out.root->transform().SetPositionAndRotation(original.transform().position(), original.transform().rotation());
    for (const Pair& p : pairs)
      for (const FieldInfo& f : *p.entry->fields) f.Copy(*p.dst, *p.src, out.map);
  } catch (...) {
    if (!made.empty()) {
      made.front()->SetActive(false);
      world.Destroy(*made.front());
    }
    world.EndBatch();
    throw;
  }
  world.EndBatch();
  return out;
}

}  // namespace

void BuildScene(Scene& scene) {
  if (scene.path().empty()) return;
  auto doc = ReadDocument(scene.path());
  const Json& root = doc->root();
  BasicContext ctx;
  ctx.doc = doc.get();
  if (!root.is_object()) ctx.FailExpected(root, "an object {\"objects\": […]}");
  ctx.CheckKeys(root, {"objects"});
  World& world = scene.world();
  Builder b(world, scene, nullptr);
  b.keep.push_back(doc);
  b.BuildInBatch([&] {
    if (auto objects = root.find("objects"); objects != root.end()) {
      ctx.field = "objects";
      if (!objects->is_array()) ctx.FailExpected(*objects, "an array of objects");
      for (const Json& o : *objects) b.BuildObject(o, *doc, nullptr, nullptr, false, {});
    }
  });
}

void InstallSceneBuilder(World& world) { world.SetSceneBuilder([](Scene& s) { BuildScene(s); }); }

GameObject& InstantiateTemplate(std::string_view templatePath, Transform* parent) {
  return BuildTemplate(templatePath, parent, nullptr);
}

Component& detail::InstantiateComponent(const Component& original, Transform* parent) {
  Cloned c = Clone(original.gameObject(), parent, nullptr);
  return *static_cast<Component*>(c.map.Map(const_cast<Component*>(&original)));
}

}  // namespace engine::content

namespace engine {

GameObject& Instantiate(const GameObject& original, Transform* parent) {
  return *content::Clone(original, parent, nullptr).root;
}

GameObject& Instantiate(const GameObject& original, const Vector3& position, const Quaternion& rotation, Transform* parent) {
  content::Placement p{position, rotation};
  return *content::Clone(original, parent, &p).root;
}

GameObject& Instantiate(const Prefab& prefab, Transform* parent) {
  return content::BuildTemplate(prefab.path(), parent, nullptr, "(Clone)");
}

GameObject& Instantiate(const Prefab& prefab, const Vector3& position, const Quaternion& rotation, Transform* parent) {
  content::Placement p{position, rotation};
  return content::BuildTemplate(prefab.path(), parent, &p, "(Clone)");
}

}  // namespace engine

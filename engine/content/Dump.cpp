#include "engine/content/Dump.h"

#include "engine/content/FieldTable.h"
#include "engine/content/Registry.h"
#include "engine/core/Application.h"
#include "engine/core/Behaviour.h"
#include "engine/core/World.h"

#include <cmath>
#include <map>

namespace engine::content {

namespace {

// Placement values rounded to what a reader compares (float noise from matrix products hidden).
Json RoundedPlacement(const Vector3& v) {
  Json a = Json::array();
  for (int i = 0; i < 3; ++i) {
    double r = std::round(static_cast<double>(v[i]) * 1e5) / 1e5;
    a.push_back(FloatJson(static_cast<float>(r)));
  }
  return a;
}

std::map<std::string, ObjectDumpExtension>& ObjectExtensions() {
  static std::map<std::string, ObjectDumpExtension> m;
  return m;
}

Json Objects(const Scene& scene) {
  Json list = Json::array();
  for (GameObject* go : scene.AllObjects()) list.push_back(DumpObject(*go));
  return list;
}

}  // namespace

Json DumpFields(const Object& o) {
  Json fields = Json::object();
  if (const TypeEntry* e = ComponentRegistry::Instance().FindFor(o))
    for (const FieldInfo& f : *e->fields) fields[f.name] = f.Write(o);
  return fields;
}

Json DumpComponent(const Component& c) {
  Json j = Json::object();
  j["type"] = QualifiedTypeName(c);
  if (auto* b = dynamic_cast<const Behaviour*>(&c)) j["enabled"] = b->enabled();
  j["fields"] = DumpFields(c);
  return j;
}

Json DumpObject(const GameObject& go) {
  const Transform& t = go.transform();
  Json j = Json::object();
  j["path"] = go.path();
  j["active"] = go.activeSelf();
  j["activeInHierarchy"] = go.activeInHierarchy();
  const auto& layers = go.world().settings().layers;
  int layer = go.layer();
  if (layer >= 0 && layer < 32 && !layers[static_cast<size_t>(layer)].empty())
    j["layer"] = layers[static_cast<size_t>(layer)];
  else
    j["layer"] = layer;
  j["tag"] = go.tag();
  j["position"] = RoundedPlacement(t.position());
  j["rotation"] = EulerJson(t.rotation());
  j["localPosition"] = RoundedPlacement(t.localPosition());
  j["localRotation"] = EulerJson(t.localRotation());
  j["localScale"] = RoundedPlacement(t.localScale());
  Json components = Json::array();
  for (const auto& c : go.components())
    if (c.get() != &t) components.push_back(DumpComponent(*c));
  j["components"] = std::move(components);
  for (const auto& [name, extend] : ObjectExtensions()) extend(go, j);
  return j;
}

void SetObjectDumpExtension(const std::string& name, ObjectDumpExtension extension) {
  ObjectExtensions()[name] = std::move(extension);
}

Json DumpScene(World& world) {
  Scene& scene = world.activeScene();
  Json j = Json::object();
  j["scene"] = scene.path();
  j["buildIndex"] = scene.buildIndex();
  j["frame"] = world.time().frameCount;
  j["time"] = world.time().time;
  // The game's screen: screen rects and camera pixel rects are in its pixels; the surface is what
  // holds it (a wider window shows it as a column at viewport's x); the safe area is in the
  // screen's pixels.
  const PixelRect v = Screen::viewport(), safe = Screen::safeArea();
  j["screen"] = Json{{"width", Screen::width()},
                     {"height", Screen::height()},
                     {"surface", Json::array({Screen::surfaceWidth(), Screen::surfaceHeight()})},
                     {"viewport", Json::array({v.x, v.y, v.width, v.height})},
                     {"safeArea", Json::array({safe.x, safe.y, safe.width, safe.height})}};
  j["objects"] = Objects(scene);
  Json kept = Objects(world.persistentScene());
  if (!kept.empty()) j["persistentObjects"] = std::move(kept);
  return j;
}

}  // namespace engine::content

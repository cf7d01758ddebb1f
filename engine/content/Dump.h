#pragma once
// The scene dump (--dump FILE): the active scene as JSON, every object depth-first in hierarchy
// order with its world and local placement and every component's content fields, in the forms the
// content files use. The app adds "prefs" and writes the file.
#include "engine/content/Json.h"

#include <functional>
#include <string>

namespace engine {
class Component;
class GameObject;
class Object;
class World;
}  // namespace engine

namespace engine::content {

// { "scene", "buildIndex", "frame", "time", "objects": [ … ] } (+ "persistentObjects" when
// objects were kept across loads).
Json DumpScene(World& world);
// { "path", "active", "activeInHierarchy", "layer", "tag", "position", "rotation", "localPosition",
//   "localRotation", "localScale", "components": [ … ] } — Transform is not among the components.
Json DumpObject(const GameObject& go);
// { "type", "enabled" (behaviours), "fields": { … } }
Json DumpComponent(const Component& c);
// Every field of the object's table (a component or an asset) with its current value.
Json DumpFields(const Object& o);

// What layers above content add to each object's dump (an interface element's "screenRect"). Set
// by name, so registering again replaces rather than repeats.
using ObjectDumpExtension = std::function<void(const GameObject&, Json& object)>;
void SetObjectDumpExtension(const std::string& name, ObjectDumpExtension extension);

}  // namespace engine::content

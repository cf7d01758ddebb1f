#pragma once
// Building objects from content: scenes (the World's scene builder), object templates, and
// Instantiate (cloning live objects through their field tables, or building a prefab's template).
//
// A build creates objects depth-first in file order (an object's components before its children)
// inside a World batch; fields whose values name scene objects are read once every object exists,
// and only then does the batch close, so Awake (in hierarchy order) sees every reference resolved.
// Objects that start inactive are not awoken. A content error stops the build: what was built is
// deactivated and destroyed, and the ContentError propagates. Objects nested more than 128 deep
// (templates inside templates count) are a content error. A reference path taking a name that two
// siblings share resolves to the first of them, with a warning.
//
// Templates: { "template": "templates/X.json", <object keys>, "overrides": [ { "path", "component",
// "field", "value" } ] }. Keys beside "template" replace the template root's; overrides apply after
// the template's own values (outer overrides after inner ones). Inside a template file "/" is the
// template root ("/Hand" its child Hand); references in override values resolve in the file that
// holds the override, relative ones from the overridden object.
#include "engine/content/Asset.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"

#include <string_view>
#include <type_traits>

namespace engine {
class Scene;
class World;
}  // namespace engine

namespace engine::content {

// Builds `scene`'s objects from its file (scene.path()); for World::SetSceneBuilder. The scene must
// be the world's active scene (the World makes it so before calling its builder).
void BuildScene(Scene& scene);
// world.SetSceneBuilder(BuildScene).
void InstallSceneBuilder(World& world);

// Builds the object of a template file under `parent` (nullptr: a root of the current world's active
// scene), keeping the template's name. Throws ContentError.
GameObject& InstantiateTemplate(std::string_view templatePath, Transform* parent = nullptr);

namespace detail {
Component& InstantiateComponent(const Component& original, Transform* parent);
}

}  // namespace engine::content

namespace engine {

// A copy of `original` and its subtree, named "<name>(Clone)": every registered component with its
// content fields; references into the copied subtree point to the copy's objects, others stay.
// Without a parent the copy is a root of the active scene at the original's world placement; with
// one, it keeps the original's local placement under it. Awake/OnEnable run once it is complete.
GameObject& Instantiate(const GameObject& original, Transform* parent = nullptr);
GameObject& Instantiate(const GameObject& original, const Vector3& position, const Quaternion& rotation,
                        Transform* parent = nullptr);
// The prefab's template built anew, named "<name>(Clone)".
GameObject& Instantiate(const Prefab& prefab, Transform* parent = nullptr);
GameObject& Instantiate(const Prefab& prefab, const Vector3& position, const Quaternion& rotation,
                        Transform* parent = nullptr);
// Copies the component's object; returns the copy's counterpart of `original`.
template <typename T>
  requires(std::is_base_of_v<Component, T>)
T& Instantiate(const T& original, Transform* parent = nullptr) {
  return dynamic_cast<T&>(content::detail::InstantiateComponent(original, parent));
}

}  // namespace engine

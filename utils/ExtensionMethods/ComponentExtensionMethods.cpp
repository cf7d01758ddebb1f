#include "utils/ExtensionMethods/ComponentExtensionMethods.h"

#include "engine/core/World.h"

#include <vector>

namespace PellarUtils::ExtensionMethods {

engine::GameObject& SceneObjectExtensionMethods::DestroyChildrens(engine::GameObject& parent) {
  DestroyChildrens(parent.transform());
  return parent;
}

engine::Transform& SceneObjectExtensionMethods::DestroyChildrens(engine::Transform& parent) {
  const std::vector<engine::Transform*> children = parent.children();
  for (engine::Transform* child : children) parent.gameObject().world().Destroy(child->gameObject());
  return parent;
}

engine::GameObject& SceneObjectExtensionMethods::MoveChildrens(engine::GameObject& from, engine::GameObject& to) {
  MoveChildrens(from.transform(), to.transform());
  return from;
}

engine::Transform& SceneObjectExtensionMethods::MoveChildrens(engine::Transform& from, engine::Transform& to) {
  // Re-parenting takes each child out of `from`'s list, so walk a copy.
  const std::vector<engine::Transform*> children = from.children();
  for (engine::Transform* child : children) child->SetParent(&to, true);
  return from;
}

}  // namespace PellarUtils::ExtensionMethods

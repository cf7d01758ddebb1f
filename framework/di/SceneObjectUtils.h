#pragma once
// Scene-wide search over the active scene.
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"

#include <vector>

namespace Template::Scripts::Utils {

class SceneObjectUtils {
 public:
  // Every component of type T (or derived from it) in the active scene: the root objects in their
  // order, each with its active descendants in hierarchy order; inactive objects are skipped.
  template <typename T>
  static std::vector<T*> Find() {
    std::vector<T*> out;
    engine::World* world = engine::World::currentOrNull();
    if (!world) return out;
    for (engine::GameObject* root : world->activeScene().GetRootGameObjects()) {
      auto found = root->GetComponentsInChildren<T>(false);
      out.insert(out.end(), found.begin(), found.end());
    }
    return out;
  }
};

}  // namespace Template::Scripts::Utils

#pragma once
// A loaded scene: owns its objects; keeps its root objects in order. Adding and freeing an object
// costs O(1) (each object knows its slot), and so does taking the first or last root away, so a
// scene unloads in time linear in its objects.
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class GameObject;
class Transform;
class World;

class Scene {
 public:
  Scene(World& world, std::string path, int buildIndex);
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  // Content path of the scene file ("scenes/level01.json"); empty for a scene made in code.
  const std::string& path() const { return path_; }
  // File stem of the path ("level01"), or the name given.
  const std::string& name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  // Position in the build list, −1 for a scene outside it.
  int buildIndex() const { return buildIndex_; }
  std::vector<GameObject*> GetRootGameObjects() const;
  int rootCount() const { return static_cast<int>(roots_.size()); }
  // The root transforms in order, for walks that must not allocate (the renderer's, every frame).
  const std::deque<Transform*>& roots() const { return roots_; }
  // Every object, depth-first in hierarchy order.
  std::vector<GameObject*> AllObjects() const;
  // An object by absolute path "/A/B"; nullptr when absent.
  GameObject* FindByPath(std::string_view path) const;
  World& world() const { return *world_; }

 private:
  friend class World;
  friend class Transform;
  friend class GameObject;
  void AddRoot(Transform& t, int index = -1);
  void RemoveRoot(Transform& t);
  GameObject& Adopt(std::unique_ptr<GameObject> go);
  std::unique_ptr<GameObject> Release(GameObject& go);

  World* world_;
  std::string path_;
  std::string name_;
  int buildIndex_;
  std::vector<std::unique_ptr<GameObject>> objects_;  // unordered; GameObject::sceneSlot_ is the index
  std::deque<Transform*> roots_;
};

}  // namespace engine

#include "engine/core/Scene.h"

#include "engine/core/GameObject.h"

#include <algorithm>
#include <filesystem>

namespace engine {

Scene::Scene(World& world, std::string path, int buildIndex)
    : world_(&world), path_(std::move(path)), buildIndex_(buildIndex) {
  name_ = path_.empty() ? std::string("Untitled") : std::filesystem::path(path_).stem().string();
}

Scene::~Scene() {
  // Objects normally leave through World::UnloadScene, with their callbacks; this only frees memory.
  roots_.clear();
  while (!objects_.empty()) objects_.pop_back();
}

std::vector<GameObject*> Scene::GetRootGameObjects() const {
  std::vector<GameObject*> out;
  out.reserve(roots_.size());
  for (Transform* t : roots_) out.push_back(&t->gameObject());
  return out;
}

static void Walk(Transform* t, std::vector<GameObject*>& out) {
  out.push_back(&t->gameObject());
  for (Transform* c : t->children()) Walk(c, out);
}

std::vector<GameObject*> Scene::AllObjects() const {
  std::vector<GameObject*> out;
  for (Transform* t : roots_) Walk(t, out);
  return out;
}

GameObject* Scene::FindByPath(std::string_view path) const {
  if (path.empty() || path.front() != '/') return nullptr;
  path.remove_prefix(1);
  size_t slash = path.find('/');
  std::string_view first = path.substr(0, slash);
  for (Transform* r : roots_) {
    if (r->gameObject().name() != first) continue;
    if (slash == std::string_view::npos) return &r->gameObject();
    if (Transform* t = r->Find(path.substr(slash + 1))) return &t->gameObject();
  }
  return nullptr;
}

void Scene::AddRoot(Transform& t, int index) {
  if (index < 0 || index >= static_cast<int>(roots_.size()))
    roots_.push_back(&t);
  else
    roots_.insert(roots_.begin() + index, &t);
}

void Scene::RemoveRoot(Transform& t) {
  // Unloading takes roots from the front; destroying what was just made, from the back.
  if (roots_.empty()) return;
  if (roots_.front() == &t) {
    roots_.pop_front();
  } else if (roots_.back() == &t) {
    roots_.pop_back();
  } else if (auto it = std::find(roots_.begin(), roots_.end(), &t); it != roots_.end()) {
    roots_.erase(it);
  }
}

GameObject& Scene::Adopt(std::unique_ptr<GameObject> go) {
  GameObject& ref = *go;
  ref.scene_ = this;
  ref.sceneSlot_ = objects_.size();
  objects_.push_back(std::move(go));
  return ref;
}

std::unique_ptr<GameObject> Scene::Release(GameObject& go) {
  const size_t slot = go.sceneSlot_;
  if (go.scene_ != this || slot >= objects_.size() || objects_[slot].get() != &go) return nullptr;
  std::unique_ptr<GameObject> out = std::move(objects_[slot]);
  if (slot + 1 != objects_.size()) {
    objects_[slot] = std::move(objects_.back());
    objects_[slot]->sceneSlot_ = slot;
  }
  objects_.pop_back();
  go.sceneSlot_ = static_cast<size_t>(-1);
  return out;
}

}  // namespace engine

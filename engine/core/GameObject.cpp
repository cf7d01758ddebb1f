#include "engine/core/GameObject.h"

#include "engine/core/Behaviour.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"

namespace engine {

GameObject& GameObject::Create(std::string name, Transform* parent) {
  return World::current().CreateGameObject(std::move(name), parent);
}

GameObject::GameObject(World& world, Scene& scene, std::string name)
    : name_(std::move(name)), world_(&world), scene_(&scene) {
  auto t = std::make_unique<Transform>();
  t->gameObject_ = this;
  transform_ = t.get();
  components_.push_back(std::move(t));
}

GameObject::~GameObject() {
  // Components go last-added first; every Ref to them reads dead from here on.
  while (!components_.empty()) components_.pop_back();
}

Component& GameObject::AddComponent(std::unique_ptr<Component> component) {
  Component& c = *component;
  c.gameObject_ = this;
  components_.push_back(std::move(component));
  if (auto* b = dynamic_cast<Behaviour*>(&c)) world_->Refresh(*b);
  return c;
}

void GameObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  world_->HierarchyChanged(*this);
}

std::string GameObject::path() const {
  std::string p;
  for (const Transform* t = transform_; t; t = t->parent()) p.insert(0, "/" + t->gameObject().name());
  return p;
}

}  // namespace engine

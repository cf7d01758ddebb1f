#pragma once
// Component lookups that add what is missing, and moving or destroying the children of an object.
#include "engine/core/GameObject.h"

namespace PellarUtils::ExtensionMethods {

class ComponentExtensionMethods {
 public:
  ComponentExtensionMethods() = delete;

  // Adds a new T to the component's object and returns it.
  template <typename T>
  static T& AddComponent(engine::Component& component) {
    return component.gameObject().AddComponent<T>();
  }
  // The object's first T, else a newly added one.
  template <typename T>
  static T& GetOrAddComponent(engine::Component& component) {
    return GetOrAdd<T>(component.gameObject());
  }
  template <typename T>
  static bool HasComponent(const engine::Component& component) {
    return component.GetComponent<T>() != nullptr;
  }

 private:
  friend class SceneObjectExtensionMethods;
  template <typename T>
  static T& GetOrAdd(engine::GameObject& go) {
    if (T* existing = go.GetComponent<T>()) return *existing;
    return go.AddComponent<T>();
  }
};

class SceneObjectExtensionMethods {
 public:
  SceneObjectExtensionMethods() = delete;

  template <typename T>
  static T& GetOrAddComponent(engine::GameObject& gameObject) {
    return ComponentExtensionMethods::GetOrAdd<T>(gameObject);
  }
  template <typename T>
  static bool HasComponent(const engine::GameObject& gameObject) {
    return gameObject.GetComponent<T>() != nullptr;
  }

  // Collects the direct children first, then destroys each child's object (at the end of the
  // frame, as every destroy).
  static engine::GameObject& DestroyChildrens(engine::GameObject& parent);
  static engine::Transform& DestroyChildrens(engine::Transform& parent);
  // Collects the direct children of `from` first, then makes each a child of `to` in their former
  // order, keeping its world placement.
  static engine::GameObject& MoveChildrens(engine::GameObject& from, engine::GameObject& to);
  static engine::Transform& MoveChildrens(engine::Transform& from, engine::Transform& to);
};

}  // namespace PellarUtils::ExtensionMethods

#pragma once
// Component lookup for the interface's final classes (Canvas, RectTransform, CanvasGroup, ...): an
// exact type check per component instead of a dynamic cast. For a final class the two give the same
// first match; the exact check is a fraction of the cost on the walks up the hierarchy that layout,
// tinting and hit tests make every frame.
#include "engine/core/GameObject.h"

#include <type_traits>
#include <typeinfo>

namespace engine::ui {

// The dynamic type of a component, taken through a reference: typeid of `*ptr` on a smart pointer
// evaluates a call, which clang warns of.
inline const std::type_info& TypeOf(const Component& c) { return typeid(c); }

template <typename T>
T* ExactComponent(const GameObject& go) {
  static_assert(std::is_final_v<T>, "an exact type check finds every T only when nothing derives from T");
  for (const auto& c : go.components())
    if (TypeOf(*c) == typeid(T)) return static_cast<T*>(c.get());
  return nullptr;
}

}  // namespace engine::ui

#pragma once
// The scene's configuration holder, on the System object: every injected behaviour receives it
// (InjectedMono::SystemConfigs). Its class belongs to the game, a layer above, which derives it
// from this base and binds it (BindInjectedType<SceneConfigs, TheGamesClass>() in its registration),
// so that the container's `In` injection fills the field with exactly that class; the game reads
// its own fields through an accessor of its own. Unbound (the framework's own tests without the
// game), nothing fills the field.
#include "framework/di/InjectedMono.h"

#include <optional>
#include <type_traits>
#include <typeindex>

namespace Template::Scripts::DI {

class SceneConfigs : public InjectedMono {
 protected:
  SceneConfigs() = default;
};

// `In` fields declared with the framework class `base` take the registry entry whose type is
// exactly `exact` (a class of a layer above, derived from it); the last binding counts.
void BindInjectedType(std::type_index base, std::type_index exact);
template <typename Base, typename Exact>
void BindInjectedType() {
  static_assert(std::is_base_of_v<Base, Exact>, "the bound class derives from the framework class");
  BindInjectedType(typeid(Base), typeid(Exact));
}
// The class bound to `base`, or nullopt.
std::optional<std::type_index> BoundInjectedType(std::type_index base);

}  // namespace Template::Scripts::DI

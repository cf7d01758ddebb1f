#include "framework/di/SceneConfigs.h"

#include <unordered_map>

namespace Template::Scripts::DI {

namespace {
std::unordered_map<std::type_index, std::type_index>& Bindings() {
  static std::unordered_map<std::type_index, std::type_index> bindings;
  return bindings;
}
}  // namespace

void BindInjectedType(std::type_index base, std::type_index exact) { Bindings().insert_or_assign(base, exact); }

std::optional<std::type_index> BoundInjectedType(std::type_index base) {
  auto& bindings = Bindings();
  auto it = bindings.find(base);
  if (it == bindings.end()) return std::nullopt;
  return it->second;
}

}  // namespace Template::Scripts::DI

#include "engine/core/ProjectSettings.h"

#include "engine/core/World.h"

namespace engine {

namespace {
const ProjectSettings& settings() {
  static const ProjectSettings defaults;
  World* w = World::currentOrNull();
  return w ? w->settings() : defaults;
}
}  // namespace

int LayerMask::NameToLayer(std::string_view name) {
  const auto& layers = settings().layers;
  for (size_t i = 0; i < layers.size(); ++i)
    if (!layers[i].empty() && layers[i] == name) return static_cast<int>(i);
  return -1;
}

std::string LayerMask::LayerToName(int layer) {
  if (layer < 0 || layer >= 32) return {};
  return settings().layers[static_cast<size_t>(layer)];
}

int LayerMask::GetMask(std::initializer_list<std::string_view> names) {
  int mask = 0;
  for (auto n : names)
    if (int l = NameToLayer(n); l >= 0) mask |= 1 << l;
  return mask;
}

int LayerMask::GetMask(const std::vector<std::string>& names) {
  int mask = 0;
  for (auto& n : names)
    if (int l = NameToLayer(n); l >= 0) mask |= 1 << l;
  return mask;
}

}  // namespace engine

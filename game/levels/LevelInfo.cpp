/*
 * Lists the content fields of LevelInfo and Cargo and registers both types with the component
 * registry; each table builds on InjectedMono's, and LevelInfo adds its difficulty.
 */
#include "game/levels/LevelInfo.h"

#include "engine/content/Registry.h"
#include "game/levels/LevelsRegistration.h"

namespace Project::Scripts::Levels {

const engine::content::FieldTable& LevelInfo::Fields() {
  using engine::content::Field;
  // Built on the first call; later calls return the same table.
  static const auto table =
      engine::content::FieldTable::Of<LevelInfo>(&InjectedMono::Fields(), {HELI_FIELD(LevelInfo, _difficulty)});
  return table;
}

const engine::content::FieldTable& Cargo::Fields() {
  static const auto table = engine::content::FieldTable::Of<Cargo>(&InjectedMono::Fields(), {});
  return table;
}

}  // namespace Project::Scripts::Levels

namespace Project {

void RegisterLevelsTypes() {
  auto& r = engine::content::ComponentRegistry::Instance();
  r.Register<Scripts::Levels::LevelInfo>();
  r.Register<Scripts::Levels::Cargo>();
}

}  // namespace Project

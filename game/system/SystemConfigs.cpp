#include "game/system/SystemConfigs.h"

#include "engine/core/GameObject.h"
#include "engine/content/Registry.h"
#include "engine/core/Log.h"

namespace Project::Scripts::System {

const engine::content::FieldTable& SystemConfigs::Fields() {
  using engine::content::Field;
  static const auto table = engine::content::FieldTable::Of<SystemConfigs>(
      &InjectedMono::Fields(), {
                                   HELI_FIELD(SystemConfigs, GeneralConfigs),
                                   HELI_FIELD(SystemConfigs, HelicopterConfigs),
                                   HELI_FIELD(SystemConfigs, RopeInstData),
                               });
  return table;
}

namespace {
void WarnOnce(bool& warned, const Template::Scripts::DI::InjectedMono& reader, const char* what) {
  if (warned) return;
  warned = true;
  engine::log::warning("{}: {}: no {} reaches it through the scene's SystemConfigs; the reference defaults are used",
                       reader.gameObject().path(), engine::content::ShortTypeName(typeid(reader)), what);
}
}  // namespace

SystemConfigs* ConfigsOf(const Template::Scripts::DI::InjectedMono& reader) {
  return dynamic_cast<SystemConfigs*>(reader.SystemConfigs.get());
}

const Configs::SObjects::GeneralConfigs& GeneralOf(const Template::Scripts::DI::InjectedMono& reader) {
  if (SystemConfigs* s = ConfigsOf(reader))
    if (auto* g = s->GeneralConfigs.get()) return *g;
  static const Configs::SObjects::GeneralConfigs defaults;
  static bool warned = false;
  WarnOnce(warned, reader, "GeneralConfigs");
  return defaults;
}

const Configs::SObjects::HelicopterConfigs& HelicopterOf(const Template::Scripts::DI::InjectedMono& reader) {
  if (SystemConfigs* s = ConfigsOf(reader))
    if (auto* h = s->HelicopterConfigs.get()) return *h;
  static const Configs::SObjects::HelicopterConfigs defaults;
  static bool warned = false;
  WarnOnce(warned, reader, "HelicopterConfigs");
  return defaults;
}

}  // namespace Project::Scripts::System

#include "framework/di/GeneralInstaller.h"

#include "engine/content/Registry.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "framework/di/InjectedMono.h"
#include "framework/di/SceneConfigs.h"

#include <typeindex>

namespace Template::Scripts::DI {

namespace {

using engine::content::FieldInfo;
using engine::content::Marker;

// The exact type an In field takes: its declared type, or the class a layer above bound to it.
std::type_index ExactType(const FieldInfo& f) {
  return BoundInjectedType(f.elementType).value_or(f.elementType);
}

void InjectFromRegistry(InjectedMono& to, const FieldInfo& f, const std::vector<engine::Ref<engine::Object>>& injection) {
  const std::type_index want = ExactType(f);
  for (const auto& entry : injection) {
    engine::Object* candidate = entry.get();
    if (!candidate) continue;
    if (std::type_index(typeid(*candidate)) != want) continue;
    f.Assign(to, candidate);
    return;
  }
}

}  // namespace

void GeneralInstaller::Inject(InjectedMono& to, const std::vector<engine::Ref<engine::Object>>& injection) const {
  const engine::content::TypeEntry* entry = engine::content::ComponentRegistry::Instance().FindFor(to);
  const engine::content::FieldTable& table = entry ? *entry->fields : InjectedMono::Fields();
  engine::GameObject& go = to.gameObject();
  for (const FieldInfo& f : table) {
    if (!f.isRef || f.isList || !Any(f.markers)) continue;
    if (f.Has(Marker::In)) {
      InjectFromRegistry(to, f, injection);
      continue;
    }
    if (go.isBeingDestroyed()) continue;
    if (f.Has(Marker::Get)) {
      if (f.findOn) f.Assign(to, f.findOn(go));
    } else if (f.Has(Marker::GetChild)) {
      if (f.findInChildren) f.Assign(to, f.findInChildren(go, true));
    } else if (f.Has(Marker::Find)) {
      if (f.findOn) f.Assign(to, f.FindInWorld(go.world()));
    }
  }
}

}  // namespace Template::Scripts::DI

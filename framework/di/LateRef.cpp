#include "framework/di/LateRef.h"

#include "engine/content/Registry.h"

#include <unordered_map>

namespace Template::Scripts::DI::detail {

namespace {

std::unordered_map<std::type_index, std::string>& Names() {
  static std::unordered_map<std::type_index, std::string> names;
  return names;
}

const engine::content::TypeEntry* EntryOf(std::type_index lateKey) {
  const std::string* name = LateTypeName(lateKey);
  if (!name) return nullptr;
  return engine::content::ComponentRegistry::Instance().Find(*name, engine::content::TypeKind::Component);
}

bool Is(const engine::Object& o, const engine::content::TypeEntry* e) {
  return e && e->isInstance && e->isInstance(o);
}

}  // namespace

void SetLateTypeName(std::type_index lateKey, std::string qualifiedName) { Names()[lateKey] = std::move(qualifiedName); }

const std::string* LateTypeName(std::type_index elementType) {
  auto& names = Names();
  auto it = names.find(elementType);
  return it == names.end() ? nullptr : &it->second;
}

std::optional<std::type_index> ResolveLateType(std::type_index lateKey) {
  if (const engine::content::TypeEntry* e = EntryOf(lateKey)) return e->type;
  return std::nullopt;
}

bool IsLateInstance(const engine::Object& object, std::type_index lateKey) { return Is(object, EntryOf(lateKey)); }

engine::Component* FindLateOn(engine::GameObject& go, std::type_index lateKey) {
  const engine::content::TypeEntry* e = EntryOf(lateKey);
  for (auto& c : go.components())
    if (Is(*c, e)) return c.get();
  return nullptr;
}

engine::Component* FindLateInChildren(engine::GameObject& go, std::type_index lateKey, bool includeInactive) {
  if (!includeInactive && !go.activeInHierarchy()) return nullptr;
  if (engine::Component* c = FindLateOn(go, lateKey)) return c;
  for (engine::Transform* child : go.transform().children())
    if (engine::Component* c = FindLateInChildren(child->gameObject(), lateKey, includeInactive)) return c;
  return nullptr;
}

std::vector<engine::Component*> FindAllLateOn(engine::GameObject& go, std::type_index lateKey) {
  const engine::content::TypeEntry* e = EntryOf(lateKey);
  std::vector<engine::Component*> out;
  for (auto& c : go.components())
    if (Is(*c, e)) out.push_back(c.get());
  return out;
}

std::vector<engine::Component*> FindAllLateInChildren(engine::GameObject& go, std::type_index lateKey,
                                                      bool includeInactive) {
  std::vector<engine::Component*> out;
  if (!includeInactive && !go.activeInHierarchy()) return out;
  out = FindAllLateOn(go, lateKey);
  for (engine::Transform* child : go.transform().children()) {
    auto more = FindAllLateInChildren(child->gameObject(), lateKey, includeInactive);
    out.insert(out.end(), more.begin(), more.end());
  }
  return out;
}

}  // namespace Template::Scripts::DI::detail

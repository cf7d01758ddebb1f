/*
 * Keeps one table of types that content can name, and answers lookups by name, by C++ type and by
 * live object. Registration creates or completes an entry in a deque, while two maps point into
 * it, one by type and one by name or alias. An entry can start from a method registration alone
 * and then has no name until its type is registered, so the lookups that need a name skip it.
 * Entries are not removed, so pointers handed out stay valid. Nothing here locks, so registration
 * must not run alongside lookups.
 */
#include "engine/content/Registry.h"

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

#include <fmt/format.h>

#include <algorithm>
#include <stdexcept>

namespace engine::content {

namespace {

// Looks for the last "::" before any '<', so that template arguments don't count: "A::Box<B::C>"
// gives "Box<B::C>", not "C>".
std::string ShortOf(std::string_view qualified) {
  size_t end = qualified.find('<');
  std::string_view head = qualified.substr(0, end);
  size_t p = head.rfind("::");
  return std::string(p == std::string_view::npos ? qualified : qualified.substr(p + 2));
}

const char* KindLabel(TypeKind kind) {
  switch (kind) {
    case TypeKind::Component: return "component type";
    case TypeKind::Asset: return "asset type";
    default: return "type";
  }
}

}  // namespace

// The result points into the methods vector, so registering another method for this type can
// invalidate it.
const MethodInfo* TypeEntry::FindMethod(std::string_view method) const {
  for (const MethodInfo& m : methods)
    if (m.name == method) return &m;
  return nullptr;
}

// Created on first use, so it can be called during static initialization in any order.
ComponentRegistry& ComponentRegistry::Instance() {
  static ComponentRegistry registry;
  return registry;
}

// Both conflict checks throw before anything is changed, so a refused registration leaves the
// registry as it was. The same type under the same name passes and reuses its entry.
TypeEntry& ComponentRegistry::Add(std::type_index type, std::string name, TypeKind kind, const FieldTable* fields,
                                  bool (*isInstance)(const Object&)) {
  if (name.empty()) throw std::logic_error("a registered type needs a name");
  if (auto it = byName_.find(name); it != byName_.end() && it->second->type != type)
    throw std::logic_error(fmt::format("\"{}\" is already registered for another type", name));
  TypeEntry* e = nullptr;
  if (auto it = byType_.find(type); it != byType_.end()) {
    e = it->second;
    if (!e->name.empty() && e->name != name)
      throw std::logic_error(fmt::format("{} is already registered as \"{}\"", name, e->name));
  } else {
    e = &entries_.emplace_back();
    e->type = type;
    byType_[type] = e;
  }
  // True for a new entry and for one that AddMethod made earlier; in the latter case its methods
  // are kept and it now becomes findable by name.
  if (e->name.empty()) {
    e->name = name;
    e->shortName = ShortOf(name);
    byName_[name] = e;
  }
  e->kind = kind;
  e->fields = fields;
  e->isInstance = isInstance;
  return *e;
}

// An alias is matched only in full, because the suffix search in Find looks at entry names and not
// at aliases.
void ComponentRegistry::AddAlias(TypeEntry& entry, std::string alias) {
  if (alias.empty() || alias == entry.name) return;
  if (auto it = byName_.find(alias); it != byName_.end()) {
    if (it->second != &entry)
      throw std::logic_error(fmt::format("\"{}\" is already registered for another type", alias));
    return;
  }
  byName_.emplace(std::move(alias), &entry);
}

// Works before or after the type itself is registered. An entry made here has no name and keeps
// the kind Other.
void ComponentRegistry::AddMethod(std::type_index type, bool (*isInstance)(const Object&), MethodInfo method) {
  TypeEntry* e = nullptr;
  if (auto it = byType_.find(type); it != byType_.end()) {
    e = it->second;
  } else {
    e = &entries_.emplace_back();
    e->type = type;
    e->isInstance = isInstance;
    byType_[type] = e;
  }
  // The same name replaces the earlier method, so repeated registration adds no duplicates, and a
  // type can't have two overloads under one name.
  for (MethodInfo& m : e->methods)
    if (m.name == method.name) {
      m = std::move(method);
      return;
    }
  e->methods.push_back(std::move(method));
}

// Tries the exact name or alias first, then the suffix search. An exact match of another kind
// doesn't end the search.
const TypeEntry* ComponentRegistry::Find(std::string_view name, TypeKind kind, std::string* error) const {
  if (auto it = byName_.find(name); it != byName_.end() && it->second->kind == kind) return it->second;
  std::vector<const TypeEntry*> found;
  for (const TypeEntry& e : entries_) {
    // A suffix match needs room for "::" and something before it; this also keeps the unsigned
    // subtractions below from wrapping.
    if (e.kind != kind || e.name.size() <= name.size() + 2) continue;
    std::string_view q = e.name;
    // "Helicopter" matches the last 10 of the 40 characters in
    // "Project::Scripts::Helicopter::Helicopter", with "::" at 28. "copter" fails, as no "::"
    // precedes it.
    if (q.substr(q.size() - name.size()) == name && q.substr(q.size() - name.size() - 2, 2) == "::") found.push_back(&e);
  }
  if (found.size() == 1) return found.front();
  if (error) {
    if (found.empty()) {
      *error = fmt::format("unknown {} \"{}\"", KindLabel(kind), name);
    } else {
      std::vector<std::string> names;
      for (auto* e : found) names.push_back(e->name);
      // Makes the message independent of registration order.
      std::sort(names.begin(), names.end());
      *error = fmt::format("ambiguous {} \"{}\": {}", KindLabel(kind), name, fmt::join(names, ", "));
    }
  }
  return nullptr;
}

// May return an entry without a name, so callers that want the name must check it.
const TypeEntry* ComponentRegistry::FindType(std::type_index type) const {
  auto it = byType_.find(type);
  return it == byType_.end() ? nullptr : it->second;
}

const TypeEntry* ComponentRegistry::FindFor(const Object& object) const {
  if (const TypeEntry* e = FindType(typeid(object)); e && !e->name.empty()) return e;
  // An unregistered class derived from registered ones: the base with the longest field walk.
  const TypeEntry* best = nullptr;
  // On equal field counts the entry registered later wins.
  for (const TypeEntry& e : entries_)
    if (!e.name.empty() && e.isInstance && e.isInstance(object) && (!best || e.fields->size() >= best->fields->size()))
      best = &e;
  return best;
}

// Tries the exact class first, so its own method hides one of the same name in a base. The other
// matching entries are then tried in registration order, unnamed ones included.
const MethodInfo* ComponentRegistry::FindMethod(const Object& target, std::string_view method) const {
  if (const TypeEntry* e = FindType(typeid(target)))
    if (const MethodInfo* m = e->FindMethod(method)) return m;
  for (const TypeEntry& e : entries_)
    if (e.isInstance && e.isInstance(target))
      if (const MethodInfo* m = e.FindMethod(method)) return m;
  return nullptr;
}

std::vector<const TypeEntry*> ComponentRegistry::entries() const {
  std::vector<const TypeEntry*> out;
  for (const TypeEntry& e : entries_)
    if (!e.name.empty()) out.push_back(&e);
  return out;
}

// A later loader for the same extension replaces the earlier one. The key is compared as given,
// including the dot and letter case.
void ComponentRegistry::RegisterAssetLoader(std::string extension, AssetLoader loader) {
  assetLoaders_[std::move(extension)] = std::move(loader);
}

const ComponentRegistry::AssetLoader* ComponentRegistry::FindAssetLoader(std::string_view extension) const {
  auto it = assetLoaders_.find(extension);
  return it == assetLoaders_.end() ? nullptr : &it->second;
}

void RegisterContentTypes() {
  auto& r = ComponentRegistry::Instance();
  // Named so that references and event lists can select it; every object has exactly one.
  r.Register<Transform>().makeComponent = nullptr;
  // Prefabs come from object template files, not from typed asset files.
  r.RegisterAsset<Prefab>().makeAsset = nullptr;
  // GameObject gets a method-only entry, which entries() leaves out but FindMethod still reaches.
  r.Method<GameObject>("SetActive", &GameObject::SetActive);
  // Registered on the base, this is found for derived behaviours through isInstance.
  r.Method<Behaviour>("SetEnabled", &Behaviour::SetEnabled);
}

std::string ShortTypeName(const std::type_info& type) {
  if (const TypeEntry* e = ComponentRegistry::Instance().FindType(type); e && !e->name.empty()) return e->shortName;
  return ShortOf(TypeName(type));
}

// Uses the exact dynamic type and no registered base, unlike FindFor, so an unregistered subclass
// reports its own C++ name.
std::string QualifiedTypeName(const Object& object) {
  if (const TypeEntry* e = ComponentRegistry::Instance().FindType(typeid(object)); e && !e->name.empty()) return e->name;
  return TypeName(typeid(object));
}

}  // namespace engine::content

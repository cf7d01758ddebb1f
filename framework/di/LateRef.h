#pragma once
// References from framework classes to classes of a higher layer.
//
// InjectedMono's SystemConfigs field is declared with a game class,
// Project::Scripts::System::SystemConfigs, and the framework must not include game headers. So the
// framework only forward-declares that class and holds the reference in a LateRef<T>, which reads
// like engine::Ref<T> (->, *, get(), bool, conversion to Ref<T>) wherever T is complete — in game
// code, which includes T's header — while the framework handles it as an engine::Object.
//
// Its field-table entry (LateField) names the declared class by its registered qualified name. The
// component registry resolves that name to the class's exact type whenever the entry is used, so an
// `In` field still matches by exact type, and content, the dump and cloning treat it like any
// component reference. While no class is registered under the name, nothing matches and the field
// stays empty (the framework's own tests run without the game).
#include "engine/content/FieldTable.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"

#include <optional>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <vector>

namespace Template::Scripts::DI {

template <typename T>
class LateRef;

namespace detail {

struct LateRefAccess {
  template <typename T>
  static void Set(LateRef<T>& ref, engine::Object* object) {
    ref.object_ = engine::Ref<engine::Object>(object);
  }
};

// The qualified class name that a late field's element type (typeid(LateRef<T>)) stands for.
void SetLateTypeName(std::type_index lateKey, std::string qualifiedName);
// nullptr when `elementType` is not the element type of a late field.
const std::string* LateTypeName(std::type_index elementType);
// The exact type registered under a late field's name; nullopt while the name is not registered.
std::optional<std::type_index> ResolveLateType(std::type_index lateKey);
// Whether the object is of the registered class (or derived from it), like a Ref field's test.
bool IsLateInstance(const engine::Object& object, std::type_index lateKey);
engine::Component* FindLateOn(engine::GameObject& go, std::type_index lateKey);
engine::Component* FindLateInChildren(engine::GameObject& go, std::type_index lateKey, bool includeInactive);
std::vector<engine::Component*> FindAllLateOn(engine::GameObject& go, std::type_index lateKey);
std::vector<engine::Component*> FindAllLateInChildren(engine::GameObject& go, std::type_index lateKey,
                                                      bool includeInactive);

template <typename T>
engine::content::RefTarget LateTarget() {
  engine::content::RefTarget t;
  t.kind = engine::content::RefKind::Component;
  t.type = &typeid(LateRef<T>);
  t.accepts = [](const engine::Object* o) { return o && IsLateInstance(*o, typeid(LateRef<T>)); };
  t.findOn = [](engine::GameObject& g) { return FindLateOn(g, typeid(LateRef<T>)); };
  return t;
}

}  // namespace detail

template <typename T>
class LateRef {
 public:
  LateRef() = default;

  // The object, or nullptr once it has been destroyed (or while unset). Needs T complete.
  T* get() const { return static_cast<T*>(object_.get()); }
  T* operator->() const { return &deref(); }
  T& operator*() const { return deref(); }
  operator engine::Ref<T>() const { return engine::Ref<T>(get()); }
  explicit operator bool() const { return static_cast<bool>(object_); }
  // The object as an engine object; usable where T is incomplete.
  engine::Object* object() const { return object_.get(); }

 private:
  friend struct detail::LateRefAccess;
  T& deref() const {
    T* p = get();
    if (!p) throw engine::NullReferenceError(typeid(T));
    return *p;
  }
  engine::Ref<engine::Object> object_;
};

// The field-table entry of a LateRef field:
//   LateField("SystemConfigs", "Project::Scripts::System::SystemConfigs", &InjectedMono::SystemConfigs, In)
template <typename C, typename T>
engine::content::FieldInfo LateField(std::string name, std::string qualifiedTypeName, LateRef<T> C::*member,
                                     engine::content::Marker markers = engine::content::Marker::None) {
  using engine::Object;
  using engine::content::CloneContext;
  using engine::content::Json;
  using engine::content::ReadContext;
  using Access = detail::LateRefAccess;
  detail::SetLateTypeName(typeid(LateRef<T>), std::move(qualifiedTypeName));

  engine::content::FieldInfo f;
  f.name = std::move(name);
  f.type = typeid(LateRef<T>);
  f.elementType = typeid(LateRef<T>);
  f.isRef = true;
  f.isList = false;
  f.sceneRefs = true;
  f.markers = markers;
  f.accepts = [](const Object* o) { return o && detail::IsLateInstance(*o, typeid(LateRef<T>)); };
  f.findOn = [](engine::GameObject& g) { return detail::FindLateOn(g, typeid(LateRef<T>)); };
  f.findInChildren = [](engine::GameObject& g, bool inactive) {
    return detail::FindLateInChildren(g, typeid(LateRef<T>), inactive);
  };
  f.findAllOn = [](engine::GameObject& g) { return detail::FindAllLateOn(g, typeid(LateRef<T>)); };
  f.findAllInChildren = [](engine::GameObject& g, bool inactive) {
    return detail::FindAllLateInChildren(g, typeid(LateRef<T>), inactive);
  };
  f.read_ = [member](Object& o, const Json& v, ReadContext& ctx) {
    Object* r = engine::content::detail::ReadRef(v, ctx, detail::LateTarget<T>());
    Access::Set(static_cast<C&>(o).*member, r);
  };
  f.write_ = [member](const Object& o, Json& out) {
    engine::content::detail::WriteRef((static_cast<const C&>(o).*member).object(), detail::LateTarget<T>(), out);
  };
  f.copy_ = [member](Object& d, const Object& s, const CloneContext& ctx) {
    Object* src = (static_cast<const C&>(s).*member).object();
    Object* mapped = src ? ctx.Map(src) : nullptr;
    if (mapped && !detail::IsLateInstance(*mapped, typeid(LateRef<T>))) mapped = nullptr;
    Access::Set(static_cast<C&>(d).*member, mapped);
  };
  f.assign_ = [member](Object& o, Object* v) {
    if (v && !detail::IsLateInstance(*v, typeid(LateRef<T>))) return false;
    Access::Set(static_cast<C&>(o).*member, v);
    return true;
  };
  f.getList_ = [member](const Object& o) {
    std::vector<Object*> out;
    if (Object* p = (static_cast<const C&>(o).*member).object()) out.push_back(p);
    return out;
  };
  return f;
}

}  // namespace Template::Scripts::DI

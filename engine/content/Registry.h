#pragma once
// The registry of content types: component and asset classes by name, with their factory, field
// table and the methods that event lists may call.
//
// Registration is explicit — each folder of a layer has one function that registers the types it
// owns, and the layer's function calls them (this layer's: RegisterContentTypes()); the app and
// tests call the layers' functions; registering again is a no-op. A type's name is its own
// qualified C++ name, so a registration names nothing twice:
//   auto& r = engine::content::ComponentRegistry::Instance();
//   r.Register<Helicopter>();            // "Project::Scripts::Helicopter::Helicopter", Helicopter::Fields()
//   r.RegisterAsset<GeneralConfigs>();   // "Project::Scripts::Configs::SObjects::GeneralConfigs"
//   r.Method<FinishLevelHandler>("OnPressNext", &FinishLevelHandler::OnPressNext);   // 0 or 1 argument
// The string form, Register<T>("Old::Name"), adds an alias: another name content may use for T.
//
// Names are looked up qualified ("Project::Scripts::Helicopter::Helicopter") or by any "::"-suffix
// of the qualified name that is unique among the kind's entries ("Helicopter"); an ambiguous name
// is an error listing the candidates.
#include "engine/content/Asset.h"
#include "engine/content/EventList.h"
#include "engine/content/FieldTable.h"
#include "engine/core/Behaviour.h"

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace engine::content {

enum class TypeKind { Component, Asset, Other };
enum class ArgKind { None, Bool, Number, String };

// A method an event list may call: no argument, or one bool, number or string argument.
struct MethodInfo {
  std::string name;
  ArgKind arg = ArgKind::None;
  // `arg` is nullptr for a method without argument; otherwise it holds the kind above.
  std::function<void(Object& target, const EventArg* arg)> call;
};

struct TypeEntry {
  std::string name;       // the type's qualified C++ name; empty for a class registered only for its methods
  std::string shortName;  // after the last "::"
  std::type_index type = typeid(void);
  TypeKind kind = TypeKind::Other;
  const FieldTable* fields = &FieldTable::Empty();
  std::function<std::unique_ptr<Component>()> makeComponent;  // components (absent for abstract ones)
  std::function<std::unique_ptr<Asset>()> makeAsset;          // assets
  bool (*isInstance)(const Object&) = nullptr;
  std::vector<MethodInfo> methods;

  const MethodInfo* FindMethod(std::string_view method) const;
};

class ComponentRegistry {
 public:
  static ComponentRegistry& Instance();

  // A component class under its own qualified name, with its field table and (for a concrete class)
  // a factory.
  template <typename T>
  TypeEntry& Register() {
    static_assert(std::is_base_of_v<Component, T>, "Register<T> is for components; assets use RegisterAsset");
    TypeEntry& e = Add(typeid(T), TypeName(typeid(T)), TypeKind::Component, &FieldsOf<T>(), &IsA<T>);
    if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>)
      e.makeComponent = [] {
        auto c = std::make_unique<T>();
        if constexpr (std::is_base_of_v<Behaviour, T>) engine::detail::MarkPasses(*c);
        return std::unique_ptr<Component>(std::move(c));
      };
    return e;
  }
  // The same, and `alias` as another name for it (the type's own name is accepted and adds nothing).
  template <typename T>
  TypeEntry& Register(std::string alias) {
    TypeEntry& e = Register<T>();
    AddAlias(e, std::move(alias));
    return e;
  }

  template <typename T>
  TypeEntry& RegisterAsset() {
    static_assert(std::is_base_of_v<Asset, T>, "RegisterAsset<T> is for classes derived from engine::Asset");
    TypeEntry& e = Add(typeid(T), TypeName(typeid(T)), TypeKind::Asset, &FieldsOf<T>(), &IsA<T>);
    if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>)
      e.makeAsset = [] { return std::unique_ptr<Asset>(std::make_unique<T>()); };
    return e;
  }
  template <typename T>
  TypeEntry& RegisterAsset(std::string alias) {
    TypeEntry& e = RegisterAsset<T>();
    AddAlias(e, std::move(alias));
    return e;
  }

  // Registers `fn` (a member function of T or of a base, with no argument or one bool, number or
  // string argument) as T's method `name`. T may be any engine object type, GameObject included.
  template <typename T, typename F>
  void Method(std::string name, F fn) {
    using MF = detail::MemberFn<F>;
    static_assert(MF::arity <= 1, "event list methods take no argument or one");
    MethodInfo m;
    m.name = std::move(name);
    if constexpr (MF::arity == 0) {
      m.call = [fn](Object& o, const EventArg*) { (static_cast<T&>(o).*fn)(); };
    } else {
      using A = std::remove_cvref_t<typename MF::template Arg<0>>;
      m.arg = ArgKindOf<A>();
      m.call = [fn](Object& o, const EventArg* a) { (static_cast<T&>(o).*fn)(ArgAs<A>(*a)); };
    }
    AddMethod(typeid(T), &IsA<T>, std::move(m));
  }

  // A component or asset class by name; nullptr with `error` set ("unknown component type \"X\"",
  // "ambiguous component type \"X\": A::X, B::X") when there is none or more than one.
  const TypeEntry* Find(std::string_view name, TypeKind kind, std::string* error = nullptr) const;
  // The entry registered for exactly this type.
  const TypeEntry* FindType(std::type_index type) const;
  // The entry of an object's dynamic type, else of its most derived registered base class.
  const TypeEntry* FindFor(const Object& object) const;
  // A method the object's class (or a registered base class) registered.
  const MethodInfo* FindMethod(const Object& target, std::string_view method) const;
  std::vector<const TypeEntry*> entries() const;

  // Assets that are not JSON files (fonts, meshes): a loader by file extension (".ttf").
  using AssetLoader = std::function<std::unique_ptr<Asset>(const std::string& contentPath, const std::string& file)>;
  void RegisterAssetLoader(std::string extension, AssetLoader loader);
  const AssetLoader* FindAssetLoader(std::string_view extension) const;

 private:
  ComponentRegistry() = default;
  template <typename T>
  static bool IsA(const Object& o) {
    return dynamic_cast<const T*>(&o) != nullptr;
  }
  template <typename A>
  static constexpr ArgKind ArgKindOf() {
    if constexpr (std::is_same_v<A, bool>)
      return ArgKind::Bool;
    else if constexpr (std::is_arithmetic_v<A>)
      return ArgKind::Number;
    else {
      static_assert(std::is_same_v<A, std::string> || std::is_same_v<A, std::string_view>,
                    "event list arguments are bool, numbers or strings");
      return ArgKind::String;
    }
  }
  template <typename A>
  static A ArgAs(const EventArg& a) {
    if constexpr (std::is_same_v<A, bool>)
      return std::get<bool>(a);
    else if constexpr (std::is_arithmetic_v<A>)
      return static_cast<A>(std::get<double>(a));
    else
      return A(std::get<std::string>(a));
  }

  TypeEntry& Add(std::type_index type, std::string name, TypeKind kind, const FieldTable* fields,
                 bool (*isInstance)(const Object&));
  // Throws std::logic_error when the alias already names another type.
  void AddAlias(TypeEntry& entry, std::string alias);
  void AddMethod(std::type_index type, bool (*isInstance)(const Object&), MethodInfo method);

  std::deque<TypeEntry> entries_;  // stable addresses
  std::unordered_map<std::type_index, TypeEntry*> byType_;
  std::map<std::string, TypeEntry*, std::less<>> byName_;
  std::map<std::string, AssetLoader, std::less<>> assetLoaders_;
};

// Registers this layer's types (engine::Prefab, GameObject's event-list methods). Idempotent.
void RegisterContentTypes();

// A type's short name for messages: its registered short name, else the last part of its C++ name.
std::string ShortTypeName(const std::type_info& type);
// A type's registered qualified name, else its C++ name.
std::string QualifiedTypeName(const Object& object);

}  // namespace engine::content

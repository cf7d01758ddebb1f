#pragma once
// Field tables: the one description of a component's (or asset's) content fields, used by the
// scene loader, the scene dump, Instantiate (cloning) and the injection container.
//
// Each class declares one table beside it, its own fields first, then chained to its base class's
// table (that order is the order injection walks):
//
//   // Helicopter.h
//   class Helicopter : public InjectedMono {
//    public:
//     static const engine::content::FieldTable& Fields();
//    private:
//     float _speed = 5;
//     engine::Ref<Stretcher> _stretcher;
//   };
//   // Helicopter.cpp
//   const engine::content::FieldTable& Helicopter::Fields() {
//     using namespace engine::content;
//     static const auto table = FieldTable::Of<Helicopter>(&InjectedMono::Fields(), {
//       HELI_FIELD(Helicopter, _speed),                  // Field("_speed", &Helicopter::_speed)
//       HELI_FIELD(Helicopter, _stretcher, Marker::In),
//       Field("mesh", &Helicopter::mesh_),               // content name unlike the member's
//       Property("mass", &Helicopter::mass, &Helicopter::SetMass),   // getter + setter
//     });
//     return table;
//   }
//
// Supported declared types: bool, integers, float, double, std::string, glm::vec2/3/4, engine::Color
// (3 or 4 numbers), glm::quat (Euler degrees), enums (by name through EnumNames<E>, or as integers),
// Ref<T> for GameObject, Transform, any component, any asset or Object, std::vector<X> of any
// supported X, and EventList. Another value type is supported by specialising Codec<T>; a field
// that needs a special form names its codec: Field<MaterialForm>("material", &MeshRenderer::_material).
#include "engine/content/Asset.h"
#include "engine/content/EventList.h"
#include "engine/content/JsonFwd.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

#include <concepts>
#include <cstddef>
#include <functional>
#include <new>
#include <initializer_list>
#include <iterator>
#include <limits>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <utility>
#include <vector>

namespace engine {
class World;
}

namespace engine::content {

// Injection markers of a field.
enum class Marker : unsigned { None = 0, In = 1, Get = 2, GetChild = 4, Find = 8 };
constexpr Marker operator|(Marker a, Marker b) { return Marker(unsigned(a) | unsigned(b)); }
constexpr Marker operator&(Marker a, Marker b) { return Marker(unsigned(a) & unsigned(b)); }
constexpr bool Any(Marker m) { return m != Marker::None; }

// Names of an enum's values, declared by the enum's owner:
//   template <> struct engine::content::EnumNames<engine::LightType> {
//     static constexpr EnumName<engine::LightType> values[] = {
//         {engine::LightType::Directional, "Directional"}, {engine::LightType::Point, "Point"}};
//   };
// Enums without names read and dump as integers.
template <typename E>
struct EnumName {
  E value;
  const char* name;
};
template <typename E>
struct EnumNames {};
template <typename E>
concept NamedEnum = std::is_enum_v<E> && requires { std::size(EnumNames<E>::values); };

// What a reference field accepts.
enum class RefKind { GameObject, Transform, Component, Asset, Any };
struct RefTarget {
  RefKind kind = RefKind::Any;
  const std::type_info* type = &typeid(Object);
  bool (*accepts)(const Object*) = nullptr;
  Component* (*findOn)(GameObject&) = nullptr;  // component kinds: the first T on an object
};

template <typename E>
RefTarget RefTargetOf() {
  RefTarget t;
  t.type = &typeid(E);
  t.accepts = [](const Object* o) { return dynamic_cast<const E*>(o) != nullptr; };
  if constexpr (std::is_same_v<E, GameObject>) {
    t.kind = RefKind::GameObject;
  } else if constexpr (std::is_same_v<E, Transform>) {
    t.kind = RefKind::Transform;
  } else if constexpr (std::is_base_of_v<Component, E>) {
    t.kind = RefKind::Component;
    t.findOn = [](GameObject& g) -> Component* { return g.GetComponent<E>(); };
  } else if constexpr (std::is_base_of_v<Asset, E>) {
    t.kind = RefKind::Asset;
  } else {
    static_assert(std::is_base_of_v<Object, E>, "references are to engine objects");
    t.kind = RefKind::Any;
  }
  return t;
}

// What a field reader may ask of the loader. Errors go through Fail, which throws ContentError
// located at the value and naming the object and the field being read.
class ReadContext {
 public:
  virtual ~ReadContext() = default;
  [[noreturn]] void Fail(const Json& at, std::string_view message) const;
  // The same, located at the key whose value `valueOfKey` is (unknown keys).
  [[noreturn]] void FailKey(const Json& valueOfKey, std::string_view message) const;
  // "expected <what>, got <kind of v>"
  [[noreturn]] void FailExpected(const Json& v, std::string_view what) const;
  // Fails at the first key of object `v` that is not in `allowed`.
  void CheckKeys(const Json& v, std::initializer_list<std::string_view> allowed) const;

  // Resolves {"ref": PATH}, {"ref": PATH, "component": NAME} or {"asset": PATH} to an object the
  // target accepts (never nullptr; null values are the caller's business). Only the reference keys
  // are read; other keys are the caller's to check.
  virtual Object* Resolve(const Json& value, const RefTarget& target) = 0;

 protected:
  // Throws the ContentError for a value (or its key); never returns.
  virtual void Raise(const Json& at, bool atKey, std::string_view message) const = 0;
};

// Maps objects of a cloned subtree to their clones (Instantiate). Objects outside it map to themselves.
class CloneContext {
 public:
  virtual ~CloneContext() = default;
  virtual Object* Map(Object* original) const = 0;
};

// How values of a declared type are read from content, written to the dump and copied into a clone:
//   static void Read(T& out, const Json& value, ReadContext& ctx);
//   static void Write(const T& value, Json& out);   // or: static Json Write(const T& value)
//   static void Copy(T& dst, const T& src, const CloneContext& ctx);   // optional: dst = src
//   static constexpr bool kSceneRefs = true;  // optional: the value can name scene objects
// Values that can name scene objects are read after the whole scene (or clone) is built.
// This header sees only a declaration of Json: the built-in codecs here hand values to functions
// defined in FieldTable.cpp, and a codec whose Write returns Json is usable only where Json.h is
// included (its own .cpp). The built-in codecs' one-argument Write (a Json back) is for such files.
template <typename T>
struct Codec;

template <typename C>
constexpr bool SceneRefsOf() {
  if constexpr (requires { C::kSceneRefs; })
    return C::kSceneRefs;
  else
    return false;
}

template <typename C, typename T>
void CopyWith(T& dst, const T& src, const CloneContext& ctx) {
  if constexpr (requires { C::Copy(dst, src, ctx); })
    C::Copy(dst, src, ctx);
  else
    dst = src;
}

namespace detail {
double ReadFloating(const Json& v, ReadContext& ctx);
long long ReadSigned(const Json& v, ReadContext& ctx, long long min, long long max);
unsigned long long ReadUnsigned(const Json& v, ReadContext& ctx, unsigned long long max);
void ReadFloats(const Json& v, ReadContext& ctx, float* out, int minCount, int maxCount);
Json FloatsJson(const float* values, int count);
void WriteFloats(const float* values, int count, Json& out);
void WriteFloat(float value, Json& out);
void WriteDouble(double value, Json& out);
void WriteSigned(long long value, Json& out);
void WriteUnsigned(unsigned long long value, Json& out);
// Arrays, for the list codec: the element count (failing unless `v` is an array), an element, and
// appending to `out` (made an empty array by BeginArray).
size_t ArraySize(const Json& v, ReadContext& ctx);
const Json& ArrayAt(const Json& v, size_t i);
void BeginArray(Json& out);
Json& AppendElement(Json& out);
// Enum names as (integer value, name) pairs.
using EnumTable = std::vector<std::pair<long long, std::string_view>>;
long long ReadEnum(const Json& v, ReadContext& ctx, const EnumTable& names);
Json EnumJson(long long value, const EnumTable& names);
void WriteEnum(long long value, const EnumTable& names, Json& out);
Object* ReadRef(const Json& v, ReadContext& ctx, const RefTarget& target);
Json RefJson(const Object* o, const RefTarget& target);
void WriteRef(const Object* o, const RefTarget& target, Json& out);

// Codec::Write into `out`, whichever form the codec declares.
template <typename C, typename T>
void WriteWith(const T& value, Json& out) {
  if constexpr (requires { C::Write(value, out); })
    C::Write(value, out);
  else
    out = C::Write(value);
}

// The one-argument Write of the built-in codecs: J is Json, a template parameter so that the body
// is compiled only where it is called (with Json complete).
template <typename C, typename J, typename T>
J Written(const T& value) {
  J j;
  C::Write(value, j);
  return j;
}

template <typename E>
const EnumTable& EnumTableOf() {
  static const EnumTable table = [] {
    EnumTable t;
    for (const auto& n : EnumNames<E>::values) t.emplace_back(static_cast<long long>(n.value), n.name);
    return t;
  }();
  return table;
}
}  // namespace detail

// Euler angles in degrees of a rotation, wrapped into [0, 360) and rounded for reading (the dump's form).
Json EulerJson(const Quaternion& q);

template <>
struct Codec<bool> {
  static void Read(bool& out, const Json& v, ReadContext& ctx);
  static void Write(const bool& v, Json& out);
  static Json Write(const bool& v);
};

template <>
struct Codec<std::string> {
  static void Read(std::string& out, const Json& v, ReadContext& ctx);
  static void Write(const std::string& v, Json& out);
  static Json Write(const std::string& v);
};

template <typename T>
  requires(std::is_arithmetic_v<T> && !std::is_same_v<T, bool>)
struct Codec<T> {
  static void Read(T& out, const Json& v, ReadContext& ctx) {
    if constexpr (std::is_floating_point_v<T>)
      out = static_cast<T>(detail::ReadFloating(v, ctx));
    else if constexpr (std::is_signed_v<T>)
      out = static_cast<T>(detail::ReadSigned(v, ctx, std::numeric_limits<T>::min(), std::numeric_limits<T>::max()));
    else
      out = static_cast<T>(detail::ReadUnsigned(v, ctx, std::numeric_limits<T>::max()));
  }
  static void Write(const T& v, Json& out) {
    if constexpr (std::is_same_v<T, float>)
      detail::WriteFloat(v, out);
    else if constexpr (std::is_floating_point_v<T>)
      detail::WriteDouble(static_cast<double>(v), out);
    else if constexpr (std::is_signed_v<T>)
      detail::WriteSigned(static_cast<long long>(v), out);
    else
      detail::WriteUnsigned(static_cast<unsigned long long>(v), out);
  }
  template <typename J = Json>
  static J Write(const T& v) {
    return detail::Written<Codec, J>(v);
  }
};

template <int N, glm::qualifier Q>
struct Codec<glm::vec<N, float, Q>> {
  static void Read(glm::vec<N, float, Q>& out, const Json& v, ReadContext& ctx) {
    float f[N];
    detail::ReadFloats(v, ctx, f, N, N);
    for (int i = 0; i < N; ++i) out[i] = f[i];
  }
  static void Write(const glm::vec<N, float, Q>& v, Json& out) {
    float f[N];
    for (int i = 0; i < N; ++i) f[i] = v[i];
    detail::WriteFloats(f, N, out);
  }
  template <typename J = Json>
  static J Write(const glm::vec<N, float, Q>& v) {
    return detail::Written<Codec, J>(v);
  }
};

// The values a number field, or each number of a vector field, may take: those the code using it
// can work with. A value outside is a content error naming the file, line and field, not a
// runtime warning with a fallback. [min, max], or (min, max] with minExcluded (a positive quantity).
struct Range {
  double min;
  double max;
  bool minExcluded = false;
};

namespace detail {
// Fails at the first number of `v` (a number or an array of numbers) outside `range`.
void CheckRange(const Json& v, ReadContext& ctx, const Range& range);
}  // namespace detail

// Reads as Codec<T> does, then checks the range: Property<InRange<float, kMass>>("mass", …), where
// kMass is a constexpr Range at namespace scope.
template <typename T, const Range& R>
struct InRange {
  static void Read(T& out, const Json& v, ReadContext& ctx) {
    T value{};
    Codec<T>::Read(value, v, ctx);
    detail::CheckRange(v, ctx, R);
    out = value;
  }
  static void Write(const T& value, Json& out) { Codec<T>::Write(value, out); }
  template <typename J = Json>
  static J Write(const T& v) {
    return detail::Written<InRange, J>(v);
  }
};

template <>
struct Codec<Color> {
  static void Read(Color& out, const Json& v, ReadContext& ctx);
  static void Write(const Color& c, Json& out);
  static Json Write(const Color& c);
};

template <>
struct Codec<Quaternion> {
  static void Read(Quaternion& out, const Json& v, ReadContext& ctx);
  static void Write(const Quaternion& q, Json& out);
  static Json Write(const Quaternion& q);
};

template <typename E>
  requires std::is_enum_v<E>
struct Codec<E> {
  static void Read(E& out, const Json& v, ReadContext& ctx) {
    if constexpr (NamedEnum<E>)
      out = static_cast<E>(detail::ReadEnum(v, ctx, detail::EnumTableOf<E>()));
    else
      out = static_cast<E>(detail::ReadSigned(v, ctx, std::numeric_limits<long long>::min(),
                                              std::numeric_limits<long long>::max()));
  }
  static void Write(const E& v, Json& out) {
    if constexpr (NamedEnum<E>)
      detail::WriteEnum(static_cast<long long>(v), detail::EnumTableOf<E>(), out);
    else
      detail::WriteSigned(static_cast<long long>(v), out);
  }
  template <typename J = Json>
  static J Write(const E& v) {
    return detail::Written<Codec, J>(v);
  }
};

template <typename E>
struct Codec<Ref<E>> {
  static constexpr bool kSceneRefs = !std::is_base_of_v<Asset, E>;
  static void Read(Ref<E>& out, const Json& v, ReadContext& ctx) {
    out = Ref<E>(dynamic_cast<E*>(detail::ReadRef(v, ctx, RefTargetOf<E>())));
  }
  static void Write(const Ref<E>& r, Json& out) { detail::WriteRef(r.get(), RefTargetOf<E>(), out); }
  template <typename J = Json>
  static J Write(const Ref<E>& r) {
    return detail::Written<Codec, J>(r);
  }
  static void Copy(Ref<E>& dst, const Ref<E>& src, const CloneContext& ctx) {
    E* s = src.get();
    dst = Ref<E>(s ? dynamic_cast<E*>(ctx.Map(s)) : nullptr);
  }
};

template <typename X>
struct Codec<std::vector<X>> {
  static constexpr bool kSceneRefs = SceneRefsOf<Codec<X>>();
  static void Read(std::vector<X>& out, const Json& v, ReadContext& ctx) {
    const size_t n = detail::ArraySize(v, ctx);
    std::vector<X> items;
    items.reserve(n);
    for (size_t i = 0; i < n; ++i) {
      X x{};
      Codec<X>::Read(x, detail::ArrayAt(v, i), ctx);
      items.push_back(std::move(x));
    }
    out = std::move(items);
  }
  static void Write(const std::vector<X>& items, Json& out) {
    detail::BeginArray(out);
    for (const auto& x : items) detail::WriteWith<Codec<X>>(x, detail::AppendElement(out));
  }
  template <typename J = Json>
  static J Write(const std::vector<X>& items) {
    return detail::Written<Codec, J>(items);
  }
  static void Copy(std::vector<X>& dst, const std::vector<X>& src, const CloneContext& ctx) {
    std::vector<X> items;
    items.reserve(src.size());
    for (size_t i = 0; i < src.size(); ++i) {
      X x = src[i];
      CopyWith<Codec<X>>(x, src[i], ctx);
      items.push_back(std::move(x));
    }
    dst = std::move(items);
  }
};

template <>
struct Codec<EventList> {
  static constexpr bool kSceneRefs = true;
  static void Read(EventList& out, const Json& v, ReadContext& ctx);
  static void Write(const EventList& list, Json& out);
  static Json Write(const EventList& list);
  static void Copy(EventList& dst, const EventList& src, const CloneContext& ctx);
};

// One content field of a class. Made by Field() or Property(); the erased functions take the owning
// object (a component or asset of the declaring class or a class derived from it).
struct FieldInfo {
  std::string name;
  std::type_index type = typeid(void);         // declared type
  std::type_index elementType = typeid(void);  // Ref<T>, vector<Ref<T>>: T; vector<X>: X; else the type
  bool isList = false;
  bool isRef = false;      // Ref<T> or std::vector<Ref<T>>: Assign/Get and (for components) find* work
  bool sceneRefs = false;  // the value can name scene objects: read after the scene is built
  Marker markers = Marker::None;

  // Reference fields: is this object a T; for component T, the GetComponent / GetComponentInChildren /
  // GetComponents / GetComponentsInChildren of T (nullptr for other element types).
  bool (*accepts)(const Object*) = nullptr;
  Component* (*findOn)(GameObject&) = nullptr;
  Component* (*findInChildren)(GameObject&, bool includeInactive) = nullptr;
  std::vector<Component*> (*findAllOn)(GameObject&) = nullptr;
  std::vector<Component*> (*findAllInChildren)(GameObject&, bool includeInactive) = nullptr;

  bool Has(Marker m) const { return (markers & m) != Marker::None; }
  // Sets the field from its content form.
  void Read(Object& owner, const Json& value, ReadContext& ctx) const { read_(access_.bytes, owner, value, ctx); }
  // The current value in its content form (the dump's).
  Json Write(const Object& owner) const;
  void Write(const Object& owner, Json& out) const { write_(access_.bytes, owner, out); }
  // Copies the value of `src` into `dst`, references mapped through ctx.
  void Copy(Object& dst, const Object& src, const CloneContext& ctx) const { copy_(access_.bytes, dst, src, ctx); }

  // Reference fields. Assign stores `value` when it is a T (nullptr clears) and returns false
  // otherwise; on a list it appends. AssignList replaces a list (false, unchanged, when any is not a T).
  bool Assign(Object& owner, Object* value) const { return assign_ && assign_(access_.bytes, owner, value); }
  bool AssignList(Object& owner, const std::vector<Object*>& values) const {
    return assignList_ && assignList_(access_.bytes, owner, values);
  }
  // The referenced object (a list's first), or nullptr.
  Object* Get(const Object& owner) const;
  // Every referenced object still alive (one at most for a single reference).
  std::vector<Object*> GetList(const Object& owner) const { return getList_ ? getList_(access_.bytes, owner) : std::vector<Object*>{}; }
  // For component T: the first T on any object of the world's scenes (FindObjectOfType).
  Component* FindInWorld(World& world, bool includeInactive = false) const;

  // How the field is reached (a data member pointer, or a getter and a setter), kept by value, and
  // plain functions made per field type that take it: no closure objects to instantiate per field.
  struct Access {
    alignas(std::max_align_t) unsigned char bytes[4 * sizeof(void*)];
  };
  Access access_{};
  void (*read_)(const void* access, Object&, const Json&, ReadContext&) = nullptr;
  void (*write_)(const void* access, const Object&, Json&) = nullptr;
  void (*copy_)(const void* access, Object&, const Object&, const CloneContext&) = nullptr;
  bool (*assign_)(const void* access, Object&, Object*) = nullptr;
  bool (*assignList_)(const void* access, Object&, const std::vector<Object*>&) = nullptr;
  std::vector<Object*> (*getList_)(const void* access, const Object&) = nullptr;
};

namespace detail {

template <typename T>
struct RefTraits {
  static constexpr bool isRef = false, isList = false;
  using Element = T;
};
template <typename E>
struct RefTraits<Ref<E>> {
  static constexpr bool isRef = true, isList = false;
  using Element = E;
};
template <typename X>
struct RefTraits<std::vector<X>> {
  static constexpr bool isRef = false, isList = true;
  using Element = X;
};
template <typename E>
struct RefTraits<std::vector<Ref<E>>> {
  static constexpr bool isRef = true, isList = true;
  using Element = E;
};

template <typename F>
struct MemberFn;
#define HELI_MEMBER_FN(QUALS)                                                    \
  template <typename R, typename C, typename... A>                               \
  struct MemberFn<R (C::*)(A...) QUALS> {                                        \
    using Class = C;                                                             \
    using Result = R;                                                            \
    static constexpr size_t arity = sizeof...(A);                                \
    template <size_t I>                                                          \
    using Arg = std::tuple_element_t<I, std::tuple<A...>>;                       \
  };
HELI_MEMBER_FN()
HELI_MEMBER_FN(const)
HELI_MEMBER_FN(noexcept)
HELI_MEMBER_FN(const noexcept)
#undef HELI_MEMBER_FN

template <typename C, typename T>
struct MemberAccess {
  T C::*member;
  const T& Value(const Object& o) const { return static_cast<const C&>(o).*member; }
  template <typename F>
  void Modify(Object& o, F&& f) const {
    f(static_cast<C&>(o).*member);
  }
};

template <typename T, typename Getter, typename Setter>
struct PropertyAccess {
  using CG = typename MemberFn<Getter>::Class;
  using CS = typename MemberFn<Setter>::Class;
  Getter getter;
  Setter setter;
  T Value(const Object& o) const { return (static_cast<const CG&>(o).*getter)(); }
  template <typename F>
  void Modify(Object& o, F&& f) const {
    T tmp = Value(o);
    f(tmp);
    (static_cast<CS&>(o).*setter)(std::move(tmp));
  }
};

// The field's access as kept in a FieldInfo.
template <typename Access>
const Access& AccessOf(const void* bytes) {
  return *static_cast<const Access*>(bytes);
}

template <typename T, typename Cd, typename Access>
FieldInfo MakeField(std::string name, Marker markers, Access acc) {
  using Traits = RefTraits<T>;
  using E = typename Traits::Element;
  static_assert(std::is_trivially_copyable_v<Access> && sizeof(Access) <= sizeof(FieldInfo::Access) &&
                    alignof(Access) <= alignof(FieldInfo::Access),
                "a field's access must fit its FieldInfo's storage");
  FieldInfo f;
  f.name = std::move(name);
  f.type = typeid(T);
  f.elementType = typeid(E);
  f.isList = Traits::isList;
  f.isRef = Traits::isRef;
  f.sceneRefs = SceneRefsOf<Cd>();
  f.markers = markers;
  ::new (static_cast<void*>(f.access_.bytes)) Access(acc);
  f.read_ = [](const void* a, Object& o, const Json& v, ReadContext& ctx) {
    AccessOf<Access>(a).Modify(o, [&](T& x) { Cd::Read(x, v, ctx); });
  };
  f.write_ = [](const void* a, const Object& o, Json& out) { WriteWith<Cd>(AccessOf<Access>(a).Value(o), out); };
  f.copy_ = [](const void* a, Object& d, const Object& s, const CloneContext& ctx) {
    const Access& access = AccessOf<Access>(a);
    T src = access.Value(s);
    access.Modify(d, [&](T& x) { CopyWith<Cd>(x, src, ctx); });
  };
  if constexpr (Traits::isRef) {
    f.accepts = [](const Object* o) { return dynamic_cast<const E*>(o) != nullptr; };
    if constexpr (std::is_base_of_v<Component, E>) {
      f.findOn = [](GameObject& g) -> Component* { return g.GetComponent<E>(); };
      f.findInChildren = [](GameObject& g, bool inactive) -> Component* { return g.GetComponentInChildren<E>(inactive); };
      f.findAllOn = [](GameObject& g) {
        auto v = g.GetComponents<E>();
        return std::vector<Component*>(v.begin(), v.end());
      };
      f.findAllInChildren = [](GameObject& g, bool inactive) {
        auto v = g.GetComponentsInChildren<E>(inactive);
        return std::vector<Component*>(v.begin(), v.end());
      };
    }
    if constexpr (!Traits::isList) {
      f.assign_ = [](const void* a, Object& o, Object* v) {
        E* e = dynamic_cast<E*>(v);
        if (v && !e) return false;
        AccessOf<Access>(a).Modify(o, [&](T& r) { r = Ref<E>(e); });
        return true;
      };
      f.getList_ = [](const void* a, const Object& o) {
        std::vector<Object*> out;
        if (Object* p = AccessOf<Access>(a).Value(o).get()) out.push_back(p);
        return out;
      };
    } else {
      f.assign_ = [](const void* a, Object& o, Object* v) {
        E* e = dynamic_cast<E*>(v);
        if (v && !e) return false;
        AccessOf<Access>(a).Modify(o, [&](T& list) { list.push_back(Ref<E>(e)); });
        return true;
      };
      f.assignList_ = [](const void* a, Object& o, const std::vector<Object*>& values) {
        T list;
        for (Object* v : values) {
          E* e = dynamic_cast<E*>(v);
          if (v && !e) return false;
          list.push_back(Ref<E>(e));
        }
        AccessOf<Access>(a).Modify(o, [&](T& x) { x = std::move(list); });
        return true;
      };
      f.getList_ = [](const void* a, const Object& o) {
        std::vector<Object*> out;
        for (const auto& r : AccessOf<Access>(a).Value(o))
          if (Object* p = r.get()) out.push_back(p);
        return out;
      };
    }
  }
  return f;
}

}  // namespace detail

// A data member field: Field("_speed", &Helicopter::_speed[, Marker::In]).
// Field<MyCodec>(…) reads and writes it with MyCodec instead of Codec<T>.
template <typename CodecT = void, typename C, typename T>
  requires(!std::is_function_v<T>)
FieldInfo Field(std::string name, T C::*member, Marker markers = Marker::None) {
  using Cd = std::conditional_t<std::is_void_v<CodecT>, Codec<T>, CodecT>;
  return detail::MakeField<T, Cd>(std::move(name), markers, detail::MemberAccess<C, T>{member});
}

// A data member field named as the member, the name written once:
// HELI_FIELD(Helicopter, _speed[, Marker::In]) is Field("_speed", &Helicopter::_speed[, Marker::In]).
#define HELI_FIELD(Class, member, ...) ::engine::content::Field(#member, &Class::member __VA_OPT__(, ) __VA_ARGS__)

// A property: a getter and a setter member function, for fields whose change has side effects.
// Property("mass", &Rigidbody::mass, &Rigidbody::SetMass).
template <typename CodecT = void, typename Getter, typename Setter>
  requires(std::is_member_function_pointer_v<Getter> && std::is_member_function_pointer_v<Setter>)
FieldInfo Property(std::string name, Getter getter, Setter setter, Marker markers = Marker::None) {
  using T = std::remove_cvref_t<typename detail::MemberFn<Getter>::Result>;
  using Cd = std::conditional_t<std::is_void_v<CodecT>, Codec<T>, CodecT>;
  return detail::MakeField<T, Cd>(std::move(name), markers, detail::PropertyAccess<T, Getter, Setter>{getter, setter});
}

// A class's fields: its own, then its base class's table (flattened, so fields() is the whole walk).
class FieldTable {
 public:
  FieldTable() = default;

  template <typename C>
  static FieldTable Of(const FieldTable* base, std::initializer_list<FieldInfo> own) {
    return FieldTable(typeid(C), base, std::vector<FieldInfo>(own));
  }
  template <typename C>
  static FieldTable Of(std::initializer_list<FieldInfo> own) {
    return Of<C>(nullptr, own);
  }
  // The table of a class without content fields.
  static const FieldTable& Empty();

  // Own fields first, then the base chain's.
  const std::vector<FieldInfo>& fields() const { return fields_; }
  auto begin() const { return fields_.begin(); }
  auto end() const { return fields_.end(); }
  size_t size() const { return fields_.size(); }
  size_t ownCount() const { return ownCount_; }
  const FieldInfo* Find(std::string_view name) const;
  const FieldTable* base() const { return base_; }
  std::type_index owner() const { return owner_; }

 private:
  // Throws std::logic_error when a name repeats (a derived field hiding a base field).
  FieldTable(const std::type_info& owner, const FieldTable* base, std::vector<FieldInfo> own);

  std::type_index owner_ = typeid(void);
  const FieldTable* base_ = nullptr;
  size_t ownCount_ = 0;
  std::vector<FieldInfo> fields_;
};

// Reads an inline object of field values (an inline material, say) into `target` through `table`,
// from a codec's Read; keys the table lacks (other than those in `skip`) are errors.
void ReadInlineFields(Object& target, const FieldTable& table, const Json& values, ReadContext& ctx,
                      std::initializer_list<std::string_view> skip = {});

// The table of T: T::Fields() when T declares one, else the empty table.
template <typename T>
const FieldTable& FieldsOf() {
  if constexpr (requires { { T::Fields() } -> std::convertible_to<const FieldTable&>; })
    return T::Fields();
  else
    return FieldTable::Empty();
}

}  // namespace engine::content

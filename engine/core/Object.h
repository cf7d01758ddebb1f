#pragma once
// Base of every engine object (game objects, components, assets) and the non-owning handle to one.
//
// Game code never owns engine objects: it holds Ref<T>, which tests false once its object has been
// destroyed. Dereferencing an empty Ref throws NullReferenceError, which the engine's callback
// wrappers catch and log, so a stale reference costs one logged error, never a crash.
#include <memory>
#include <stdexcept>
#include <string>
#include <typeindex>
#include <typeinfo>

namespace engine {

namespace detail {
struct Life {
  bool alive = true;
};
}  // namespace detail

class NullReferenceError : public std::logic_error {
 public:
  explicit NullReferenceError(const std::type_info& type);
};

// Readable C++ name of a type ("Project::Scripts::Helicopter::Helicopter").
std::string TypeName(const std::type_info& type);
std::string TypeName(std::type_index type);

class Object {
 public:
  Object() = default;
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  virtual ~Object();

  // Shared token that flips to dead when this object is destroyed; made on first use.
  const std::shared_ptr<detail::Life>& life() const;
  // Readable dynamic type name.
  std::string typeName() const { return TypeName(typeid(*this)); }

 protected:
  // Marks the object dead for every Ref before its memory goes.
  void MarkDestroyed();

 private:
  mutable std::shared_ptr<detail::Life> life_;
};

template <typename T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* p) : ptr_(p) {
    if (p) life_ = static_cast<const Object*>(p)->life();
  }
  Ref(T& p) : Ref(&p) {}
  template <typename U>
    requires std::is_convertible_v<U*, T*>
  Ref(const Ref<U>& other) : Ref(static_cast<T*>(other.get())) {}

  // The object, or nullptr once it has been destroyed (or when the Ref is empty).
  T* get() const { return life_ && life_->alive ? ptr_ : nullptr; }
  T* operator->() const { return &deref(); }
  T& operator*() const { return deref(); }
  explicit operator bool() const { return get() != nullptr; }

  // Dynamic downcast: an empty Ref when the object is not a U.
  template <typename U>
  Ref<U> As() const {
    return Ref<U>(dynamic_cast<U*>(get()));
  }

  template <typename U>
  bool operator==(const Ref<U>& o) const {
    return static_cast<const void*>(get()) == static_cast<const void*>(o.get());
  }
  bool operator==(std::nullptr_t) const { return get() == nullptr; }
  bool operator==(const T* p) const { return get() == p; }

 private:
  T& deref() const {
    T* p = get();
    if (!p) throw NullReferenceError(typeid(T));
    return *p;
  }
  T* ptr_ = nullptr;
  std::shared_ptr<detail::Life> life_;
};

}  // namespace engine

#pragma once
// A callback: a function together with the object it is bound to (its target). The signal bus and
// the wait system run a callback only while its target is alive; a callback whose target has been
// destroyed is skipped rather than called into freed memory, and one made without a target is
// skipped as well (a free function has no owner whose life bounds it).
//
//   Callback<OnSetTimer>::Bind<&GameUi::OnSetTimer>(this)    // a member function of the target
//   Callback<OnSetTimer>(this, &GameUi::OnSetTimer)          // the same, chosen at run time
//   Callback<>(this, [this] { _tutorial->SetActive(false); }) // a closure bound to `this`
//   Callback<>::Unbound(&SomeFreeFunction)                   // no target: never run
//
// Two callbacks are the same (SignalBus::UnSub) when they are bound to the same object and run the
// same function: the same member function (however it was bound), the same function pointer, or
// the same lambda expression (closures of one lambda are not told apart by their captures).
//
// Calls cost one indirect call for a member function bound with Bind and for a closure of up to 16
// bytes that is trivially copyable (such as [this]); both are kept inside the callback. A member
// function chosen at run time adds the member-pointer call; larger closures live in a std::function.
#include "engine/core/Object.h"

#include <cstddef>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <type_traits>
#include <typeinfo>
#include <utility>

namespace Template::Scripts {

namespace Signal::detail {
template <typename T>
class List;
}

template <typename... Args>
class Callback {
  static constexpr std::size_t kInline = 16;

  template <typename D>
  static constexpr bool kFitsInline = sizeof(D) <= kInline && alignof(D) <= alignof(std::max_align_t) &&
                                      alignof(D) <= 8 && std::is_trivially_copyable_v<D> &&
                                      std::is_invocable_v<const D&, Args...>;

 public:
  Callback() = default;

  // A member function of the target, chosen at run time.
  template <typename C, typename F>
    requires(std::is_base_of_v<engine::Object, C> && std::is_member_function_pointer_v<F> &&
             std::is_invocable_v<F, C*, Args...>)
  Callback(C* target, F method) : Callback(target, &typeid(F)) {
    if (!method) return;  // a null member pointer: an empty callback
    Store(method);
    invoke_ = &InvokeMember<C, F>;
    compareStorage_ = true;
  }

  // A function object or function pointer bound to `target` (usually a lambda over `this`).
  template <typename F>
    requires(!std::is_member_function_pointer_v<std::decay_t<F>> && !std::is_same_v<std::decay_t<F>, Callback> &&
             std::is_invocable_v<std::decay_t<F>&, Args...>)
  Callback(const engine::Object* target, F&& f) : Callback(target, &typeid(std::decay_t<F>)) {
    using D = std::decay_t<F>;
    if constexpr (std::is_pointer_v<D>) {
      if (!f) return;  // a null function pointer: an empty callback
    }
    compareStorage_ = std::is_pointer_v<D>;
    if constexpr (kFitsInline<D>) {
      Store(static_cast<const D&>(f));
      invoke_ = &InvokeInline<D>;
    } else {
      fn_ = std::forward<F>(f);
      invoke_ = &InvokeFunction;
    }
  }

  // A member function of the target, fixed at compile time: Callback<T>::Bind<&Owner::Method>(this).
  template <auto Method, typename C>
    requires(std::is_base_of_v<engine::Object, C> && std::is_member_function_pointer_v<decltype(Method)> &&
             std::is_invocable_v<decltype(Method), C*, Args...>)
  static Callback Bind(C* target) {
    Callback c(target, &typeid(decltype(Method)));
    c.Store(Method);  // the same identity as the run-time form of the same member function
    c.compareStorage_ = true;
    c.invoke_ = &InvokeBound<C, Method>;
    return c;
  }

  template <typename F>
  static Callback Unbound(F&& f) {
    return Callback(static_cast<const engine::Object*>(nullptr), std::forward<F>(f));
  }

  // Has a function at all (an empty callback has none).
  bool HasFunction() const { return invoke_ != nullptr; }
  // Was made with a target object (alive or not).
  bool HasTarget() const { return object_ != nullptr; }
  // The target, or nullptr once it has been destroyed (or when there is none).
  const engine::Object* target() const { return life_ && life_->alive ? object_ : nullptr; }
  // What the bus and the wait system test before a call: a function, and a target still alive.
  // (A callback with a function always has a life token: its target's, or a dead one.)
  bool IsLive() const { return invoke_ && life_->alive; }

  // Calls the function (which must exist).
  template <typename... A>
  void operator()(A&&... args) const {
    invoke_(*this, std::forward<A>(args)...);
  }

  bool SameAs(const Callback& other) const {
    if (object_ != other.object_ || !kind_ || !other.kind_ || *kind_ != *other.kind_) return false;
    return !compareStorage_ || std::memcmp(storage_, other.storage_, kInline) == 0;
  }

 private:
  using Invoker = void (*)(const Callback&, Args...);
  template <typename T>
  friend class Signal::detail::List;

  static const std::shared_ptr<engine::detail::Life>& NoTarget() {
    static const auto dead = std::make_shared<engine::detail::Life>(engine::detail::Life{false});
    return dead;
  }

  Callback(const engine::Object* target, const std::type_info* kind)
      : life_(target ? target->life() : NoTarget()), callee_(nullptr), object_(target), kind_(kind) {}

  // Stops it from running while keeping its function alive (it may be running now).
  void Disarm() { invoke_ = nullptr; }
  template <typename C>
  Callback(C* target, const std::type_info* kind) : Callback(static_cast<const engine::Object*>(target), kind) {
    callee_ = static_cast<const void*>(target);
  }

  template <typename D>
  void Store(const D& value) {
    static_assert(sizeof(D) <= kInline && std::is_trivially_copyable_v<D>);
    std::memcpy(storage_, &value, sizeof(D));
  }
  template <typename D>
  const D& Stored() const {
    return *std::launder(reinterpret_cast<const D*>(storage_));
  }

  template <typename C, auto Method>
  static void InvokeBound(const Callback& self, Args... args) {
    (static_cast<C*>(const_cast<void*>(self.callee_))->*Method)(std::forward<Args>(args)...);
  }
  template <typename C, typename F>
  static void InvokeMember(const Callback& self, Args... args) {
    std::invoke(self.Stored<F>(), static_cast<C*>(const_cast<void*>(self.callee_)), std::forward<Args>(args)...);
  }
  template <typename D>
  static void InvokeInline(const Callback& self, Args... args) {
    self.Stored<D>()(std::forward<Args>(args)...);
  }
  static void InvokeFunction(const Callback& self, Args... args) { self.fn_(std::forward<Args>(args)...); }

  // What a call reads, together. The target's life token is held directly, as engine::Ref holds
  // it, so that the liveness test is a single load.
  std::shared_ptr<engine::detail::Life> life_;
  Invoker invoke_ = nullptr;
  const void* callee_;  // the target as the bound member function's class
  alignas(8) unsigned char storage_[kInline] = {};  // member pointer, function pointer or small closure
  // The rest.
  const engine::Object* object_;
  const std::type_info* kind_;
  bool compareStorage_ = false;  // identity includes the stored value (member and function pointers)
  std::function<void(Args...)> fn_;
};

}  // namespace Template::Scripts

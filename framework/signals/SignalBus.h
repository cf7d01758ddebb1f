#pragma once
// The scene's typed publish/subscribe channel. A publisher fires a signal record; every callback
// subscribed to that record's type runs at once, on the publisher's call stack, in subscription
// order, each with its own copy of the record. The injection container creates one bus per scene
// and hands it to every InjectedMono through its SignalBus field.
//
//   SignalBus->Sub<&GameUi::OnSetTimer>(this);                    // in OnSyncStart()
//   SignalBus->Sub<OnStartLevel>(this, [this](OnStartLevel) { _view->SetActive(true); });
//   SignalBus->Fire(OnSetTimer{.Time = height});
//
// Dispatch:
// - A callback without a function, without a target, or whose target has been destroyed is
//   skipped (calling a destroyed behaviour would touch freed memory).
// - A callback that throws is logged at error level with the exception's message and skipped;
//   the next callback runs and Fire returns normally.
// - Re-entrant: a callback may fire any type, the same one included; the inner firing runs all of
//   its callbacks before the outer one goes on.
// - Subscribing to T while T is being fired: the new callback does not run in the firing under
//   way (nor in firings of T nested inside it); it joins T's list when T's outermost firing ends
//   and runs from the next firing on. UnSub during a firing takes effect at once: a removed
//   callback that has not run yet in that firing does not run. Clear() during a firing likewise
//   stops every remaining callback. The lists stay consistent either way.
// - UnSub removes the most recent subscription that is the same callback (Callback::SameAs), so
//   subscribing twice and removing once leaves one subscription; removing an absent one does nothing.
// - Firing allocates nothing once the type's list exists: the type's list is found by a dense
//   per-type index, and the walk copies the record into each call.
// Main thread only. The bus must not be destroyed from inside one of its own callbacks.
//
// Subscriptions() lists what the bus holds (record type and callback target per subscription), for
// tools and tests that describe who listens to what; it changes nothing.
#include "engine/core/Object.h"
#include "framework/signals/Callback.h"
#include "framework/signals/ISignal.h"

#include <algorithm>
#include <cstddef>
#include <exception>
#include <memory>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

namespace Template::Scripts::Signal {

// One subscription as the bus holds it.
struct SubscriptionInfo {
  const std::type_info* signal;  // the record type
  const engine::Object* target;  // the callback's target; nullptr once destroyed, or when it has none
};

namespace detail {

std::size_t NextSignalTypeIndex();

// A dense index per signal type, fixed before main() runs (so no first-use check on each Fire).
// Nothing subscribes or fires during static initialisation.
template <typename T>
inline const std::size_t kSignalTypeIndex = NextSignalTypeIndex();

template <typename T>
std::size_t SignalTypeIndex() {
  return kSignalTypeIndex<T>;
}

// The record type of a subscriber method: void (C::*)(T) or void (C::*)(const T&).
template <typename F>
struct SignalOfMethod;
template <typename R, typename C, typename A>
struct SignalOfMethod<R (C::*)(A)> {
  using type = std::remove_cvref_t<A>;
};
template <typename R, typename C, typename A>
struct SignalOfMethod<R (C::*)(A) const> {
  using type = std::remove_cvref_t<A>;
};
template <typename R, typename C, typename A>
struct SignalOfMethod<R (C::*)(A) noexcept> {
  using type = std::remove_cvref_t<A>;
};
template <typename R, typename C, typename A>
struct SignalOfMethod<R (C::*)(A) const noexcept> {
  using type = std::remove_cvref_t<A>;
};
template <typename F>
using SignalOf = typename SignalOfMethod<F>::type;

// A subscriber's failure, logged at error level; out of line to keep the walk small.
void ReportFailure(const std::type_info& signal, const engine::Object* target, const char* what);

class ListBase {
 public:
  virtual ~ListBase() = default;
  virtual bool firing() const = 0;
  // Removes every subscription; while firing, the remaining callbacks of the firing are skipped.
  virtual void RemoveAll() = 0;
  // Appends one entry per subscription that counts (those SubscriberCount counts), in list order.
  virtual void Describe(std::vector<SubscriptionInfo>& out) const = 0;
};

template <typename T>
class List final : public ListBase {
 public:
  void Add(Callback<T> callback) {
    if (firing()) {
      pending_.push_back(std::move(callback));
      state_ |= kDirty;
    } else {
      entries_.push_back(Entry{std::move(callback), false});
    }
  }

  bool Remove(const Callback<T>& callback) {
    for (auto it = pending_.rbegin(); it != pending_.rend(); ++it)
      if (it->SameAs(callback)) {
        pending_.erase(std::next(it).base());
        return true;
      }
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it)
      if (!it->removed && it->callback.SameAs(callback)) {
        if (firing()) {
          it->removed = true;
          it->callback.Disarm();
          state_ |= kDirty;
        } else {
          entries_.erase(std::next(it).base());
        }
        return true;
      }
    return false;
  }

  void Fire(const T& data) {
    state_ += kDepth;
    // Entries are only appended or erased at depth 0, so the storage holds still while firing.
    for (const Entry *e = entries_.data(), *end = e + entries_.size(); e != end; ++e) {
      if (!e->callback.IsLive()) continue;  // removed entries are disarmed
      try {
        e->callback(data);
      } catch (const std::exception& ex) {
        ReportFailure(typeid(T), e->callback.target(), ex.what());
      } catch (...) {
        ReportFailure(typeid(T), e->callback.target(), "unknown exception");
      }
    }
    state_ -= kDepth;
    if (state_ == kDirty) Settle();  // the outermost firing ended with changes to apply
  }

  bool firing() const override { return state_ >= kDepth; }

  void RemoveAll() override {
    pending_.clear();
    if (firing()) {
      for (Entry& e : entries_) {
        e.removed = true;
        e.callback.Disarm();
      }
      state_ |= kDirty;
    } else {
      entries_.clear();
    }
  }

  void Describe(std::vector<SubscriptionInfo>& out) const override {
    for (const Entry& e : entries_)
      if (!e.removed) out.push_back(SubscriptionInfo{&typeid(T), e.callback.target()});
    for (const Callback<T>& c : pending_) out.push_back(SubscriptionInfo{&typeid(T), c.target()});
  }

  std::size_t size() const {
    std::size_t n = pending_.size();
    for (const Entry& e : entries_) n += e.removed ? 0 : 1;
    return n;
  }

 private:
  struct Entry {
    Callback<T> callback;
    bool removed;  // during a firing; erased when the outermost firing ends
  };

  void Settle() {
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [](const Entry& e) { return e.removed; }),
                   entries_.end());
    for (Callback<T>& c : pending_) entries_.push_back(Entry{std::move(c), false});
    pending_.clear();
    state_ = 0;
  }

  std::vector<Entry> entries_;
  std::vector<Callback<T>> pending_;  // subscribed during a firing; joins when the outermost ends
  // Firing depth (in units of kDepth) and whether changes wait for the outermost firing to end.
  static constexpr unsigned kDirty = 1, kDepth = 2;
  unsigned state_ = 0;
};

}  // namespace detail

class SignalBus final : public engine::Object {
 public:
  SignalBus() = default;
  ~SignalBus() override;

  // Appends the callback to T's list. No duplicate check: a callback subscribed twice runs twice.
  template <SignalType T>
  SignalBus& Sub(Callback<T> callBack) {
    GetList<T>().Add(std::move(callBack));
    return *this;
  }
  // Sub<T>(this, &Owner::Method) or Sub<T>(this, [this](T s) { … }).
  template <SignalType T, typename C, typename F>
  SignalBus& Sub(C* target, F&& function) {
    return Sub<T>(Callback<T>(target, std::forward<F>(function)));
  }
  // Sub<&Owner::Method>(this): the record type is the method's parameter; the fastest form.
  template <auto Method, typename C>
    requires std::is_member_function_pointer_v<decltype(Method)>
  SignalBus& Sub(C* target) {
    using T = detail::SignalOf<decltype(Method)>;
    return Sub<T>(Callback<T>::template Bind<Method>(target));
  }

  // Runs T's callbacks in list order, each with its own copy of `data`.
  template <SignalType T>
  SignalBus& Fire(T data) {
    GetList<T>().Fire(data);
    return *this;
  }

  // Removes the most recent subscription that is the same callback; nothing when there is none.
  template <SignalType T>
  SignalBus& UnSub(const Callback<T>& callBack) {
    GetList<T>().Remove(callBack);
    return *this;
  }
  template <SignalType T, typename C, typename F>
  SignalBus& UnSub(C* target, F&& function) {
    return UnSub<T>(Callback<T>(target, std::forward<F>(function)));
  }
  template <auto Method, typename C>
    requires std::is_member_function_pointer_v<decltype(Method)>
  SignalBus& UnSub(C* target) {
    using T = detail::SignalOf<decltype(Method)>;
    return UnSub<T>(Callback<T>::template Bind<Method>(target));
  }

  // Removes every type's list (all subscriptions of all types).
  void Clear();
  void Dispose() { Clear(); }

  // Subscriptions of T now in place or joining when its firing ends (0 when T has no list).
  template <SignalType T>
  std::size_t SubscriberCount() const {
    const std::size_t i = detail::SignalTypeIndex<T>();
    if (i >= _dictionary.size() || !_dictionary[i]) return 0;
    return static_cast<const detail::List<T>&>(*_dictionary[i]).size();
  }
  // Whether T has a list (made by its first Sub or Fire, dropped by Clear).
  template <SignalType T>
  bool HasList() const {
    const std::size_t i = detail::SignalTypeIndex<T>();
    return i < _dictionary.size() && _dictionary[i] != nullptr;
  }
  // Every subscription of every type: per type in list order (the order a firing runs them), then
  // those joining when the type's firing ends. Types follow no meaningful order.
  std::vector<SubscriptionInfo> Subscriptions() const;

 private:
  // T's list, created empty on first use.
  template <SignalType T>
  detail::List<T>& GetList() {
    const std::size_t i = detail::SignalTypeIndex<T>();
    if (i >= _dictionary.size()) _dictionary.resize(i + 1);
    auto& slot = _dictionary[i];
    if (!slot) slot = std::make_unique<detail::List<T>>();
    return static_cast<detail::List<T>&>(*slot);
  }

  // Signal type (by dense index) → that type's subscription list.
  std::vector<std::unique_ptr<detail::ListBase>> _dictionary;
};

}  // namespace Template::Scripts::Signal

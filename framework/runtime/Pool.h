#pragma once
// Process-wide object pools: idle objects kept for reuse instead of being made and destroyed.
//
//   Pool<T>          one list of idle T per closed type, oldest first (first in, first out).
//   PoolWithSO<Q, T> idle T kept in separate lists keyed by a reference object of type Q (a
//                    configuration asset, say), compared by identity, so that objects made from
//                    different keys never mix.
//
// Both are static classes: there are no pool objects, only the storage of each closed type, which
// lives for the whole process. Pooled objects implement IPoolObject and are told when they enter
// (OnEnterPool, always, also for an object already idle) and leave (OnExitPool) a pool. An object
// is stored once however often it is put in.
//
// How objects are held:
// - T derived from engine::Object (behaviours, components): as engine::Ref<T>. The engine owns the
//   object; an idle object that gets destroyed (with its scene, say) counts as absent: it is dropped
//   from the list when a take reaches it, never handed out and never called.
// - any other T: as std::shared_ptr<T>, so that ForceClearAll leaves whoever else still refers to
//   an object holding it.
// Keys of PoolWithSO: engine objects by Ref (a destroyed key never matches again, even when a new
// object reuses its address), other types by address; the caller keeps a key alive while it uses it.
//
// Caller errors are PoolError exceptions: putting no object in (an empty handle), and a
// PoolWithSO::GetFromPool whose onMissing left the key without an idle object.
//
// Main thread only: the lists are not locked.
#include "framework/runtime/IPoolObject.h"

#include "engine/core/Object.h"

#include <algorithm>
#include <concepts>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace Template::Scripts::Utils {

class PoolError : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

// How a pool holds and hands out a T: engine::Ref<T> for engine objects, else std::shared_ptr<T>.
template <typename T>
using PoolPtr = std::conditional_t<std::is_base_of_v<engine::Object, T>, engine::Ref<T>, std::shared_ptr<T>>;

namespace detail {

template <typename T>
bool Alive(const PoolPtr<T>& p) {
  return p.get() != nullptr;
}

// Drops destroyed engine objects from the front of `list`; true when a live one is left there.
template <typename T>
bool DropDeadFront(std::vector<PoolPtr<T>>& list) {
  auto firstAlive = std::find_if(list.begin(), list.end(), [](const PoolPtr<T>& p) { return Alive<T>(p); });
  list.erase(list.begin(), firstAlive);
  return !list.empty();
}

template <typename T>
PoolPtr<T> TakeFront(std::vector<PoolPtr<T>>& list) {
  PoolPtr<T> obj = std::move(list.front());
  list.erase(list.begin());
  obj->OnExitPool();
  return obj;
}

// Calls OnEnterPool, then appends `obj` unless `list` already holds it.
template <typename T>
void Put(std::vector<PoolPtr<T>>& list, PoolPtr<T> obj, const char* where) {
  if (!Alive<T>(obj)) throw PoolError(std::string(where) + ": no object to put into the pool");
  T* raw = obj.get();
  obj->OnEnterPool();
  for (const PoolPtr<T>& p : list)
    if (p.get() == raw) return;
  list.push_back(std::move(obj));
}

// The key of a PoolWithSO list, held as the note at the top of this file says.
template <typename Q>
class PoolKey {
 public:
  explicit PoolKey(const Q& id) : _id(&id) {}
  bool Is(const Q& id) const { return Get() == &id; }
  const Q* Get() const {
    if constexpr (std::is_base_of_v<engine::Object, Q>)
      return _id.get();
    else
      return _id;
  }

 private:
  std::conditional_t<std::is_base_of_v<engine::Object, Q>, engine::Ref<const Q>, const Q*> _id;
};

}  // namespace detail

template <typename T>
  requires std::derived_from<T, IPoolObject>
class Pool {
 public:
  Pool() = delete;

  // The oldest idle object, taken out of the pool and told OnExitPool; when none is idle, exactly
  // what onMissing() returns, untouched (its caller sets it up).
  static PoolPtr<T> GetFromPool(const std::function<PoolPtr<T>()>& onMissing) {
    if (!detail::DropDeadFront<T>(_pool)) {
      if (!onMissing) throw PoolError("Pool::GetFromPool: no onMissing to make an object");
      return onMissing();
    }
    return detail::TakeFront<T>(_pool);
  }

  // Tells obj OnEnterPool, then keeps it idle (once, however often it is put in).
  static void SetInPool(PoolPtr<T> obj) { detail::Put<T>(_pool, std::move(obj), "Pool::SetInPool"); }

  // Forgets every idle object without calling it.
  static void ForceClearAll() { _pool.clear(); }

 private:
  static inline std::vector<PoolPtr<T>> _pool;
};

template <typename Q, typename T>
  requires(std::is_class_v<Q> && std::derived_from<T, IPoolObject>)
class PoolWithSO {
 public:
  PoolWithSO() = delete;

  template <typename TQ, typename TT>
  struct PoolObj {
    detail::PoolKey<TQ> Id;
    std::vector<PoolPtr<TT>> List;  // idle objects of this key, oldest first
  };

  // The oldest idle object of `id`, taken out and told OnExitPool. When the key has no entry, or
  // its entry no idle object, onMissing() is called first; it must put at least one new object for
  // `id` into the pool (SetInPool(id, obj)), else PoolError is thrown.
  static PoolPtr<T> GetFromPool(const Q& id, const std::function<void()>& onMissing) {
    if (!Find(id)) CallMissing(onMissing);
    PoolObj<Q, T>* entry = Find(id);
    if (!entry) throw PoolError("PoolWithSO::GetFromPool: onMissing put no object into the pool for this key");
    if (!detail::DropDeadFront<T>(entry->List)) {
      CallMissing(onMissing);
      entry = Find(id);  // onMissing may have added keys and moved the entries
      if (!entry || !detail::DropDeadFront<T>(entry->List))
        throw PoolError("PoolWithSO::GetFromPool: onMissing left no idle object in the pool for this key");
    }
    return detail::TakeFront<T>(entry->List);
  }

  // Tells obj OnEnterPool, then keeps it idle under `id` (once per key, however often it is put in).
  static void SetInPool(const Q& id, PoolPtr<T> obj) {
    PoolObj<Q, T>* entry = Find(id);
    if (!entry) {
      if (!detail::Alive<T>(obj)) throw PoolError("PoolWithSO::SetInPool: no object to put into the pool");
      obj->OnEnterPool();
      _pool.push_back(PoolObj<Q, T>{detail::PoolKey<Q>(id), {}});
      _pool.back().List.push_back(std::move(obj));
      return;
    }
    detail::Put<T>(entry->List, std::move(obj), "PoolWithSO::SetInPool");
  }

  // Forgets every key and its idle objects without calling them.
  static void ForceClearAll() { _pool.clear(); }

 private:
  static PoolObj<Q, T>* Find(const Q& id) {
    for (auto& entry : _pool)
      if (entry.Id.Is(id)) return &entry;
    return nullptr;
  }
  static void CallMissing(const std::function<void()>& onMissing) {
    if (!onMissing) throw PoolError("PoolWithSO::GetFromPool: no onMissing to make an object");
    onMissing();
  }

  static inline std::vector<PoolObj<Q, T>> _pool;  // one entry per key, in the order keys were first seen
};

}  // namespace Template::Scripts::Utils

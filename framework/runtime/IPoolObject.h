#pragma once
// What an object kept in Pool<T> or PoolWithSO<Q, T> is told.

namespace Template::Scripts::Utils {

class IPoolObject {
 public:
  virtual ~IPoolObject() = default;
  // Put into a pool: the object is idle now (called on every put, also for one already idle).
  virtual void OnEnterPool() = 0;
  // Taken out of a pool for use.
  virtual void OnExitPool() = 0;
};

}  // namespace Template::Scripts::Utils

#pragma once
// The pool sample's pooled object: hidden while idle in the pool, shown while in use.
#include "engine/core/Behaviour.h"
#include "framework/runtime/IPoolObject.h"

namespace Template::Samples::Pool {

class PoolObjectMono : public engine::Behaviour, public Scripts::Utils::IPoolObject {
 public:
  // Deactivates its object.
  void OnEnterPool() override;
  // Activates its object.
  void OnExitPool() override;
};

}  // namespace Template::Samples::Pool

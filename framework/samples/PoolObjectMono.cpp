#include "framework/samples/PoolObjectMono.h"

#include "engine/core/GameObject.h"

namespace Template::Samples::Pool {

void PoolObjectMono::OnEnterPool() { gameObject().SetActive(false); }

void PoolObjectMono::OnExitPool() { gameObject().SetActive(true); }

}  // namespace Template::Samples::Pool

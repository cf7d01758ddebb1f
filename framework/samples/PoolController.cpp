#include "framework/samples/PoolController.h"

#include "engine/content/FieldTable.h"
#include "engine/content/Loader.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "framework/runtime/Pool.h"
#include "framework/samples/PoolObjectMono.h"

#include <utility>

namespace Template::Samples::Pool {

using ObjectPool = Scripts::Utils::Pool<PoolObjectMono>;

const engine::content::FieldTable& PoolController::Fields() {
  using namespace engine::content;
  static const auto table = FieldTable::Of<PoolController>({
      HELI_FIELD(PoolController, ObjectTemplate),
  });
  return table;
}

void PoolController::Update() {
  if (!engine::Input::GetKeyUp(engine::KeyCode::Space)) return;
  engine::Ref<PoolObjectMono> obj = ObjectPool::GetFromPool([this] { return MakeObject(); });
  if (!obj) return;
  StartRoutine(ReturnToPool(std::move(obj)));
}

void PoolController::OnDestroy() { ObjectPool::ForceClearAll(); }

engine::Ref<PoolObjectMono> PoolController::MakeObject() {
  engine::GameObject& instance = engine::Instantiate(*ObjectTemplate);
  if (auto* obj = instance.GetComponent<PoolObjectMono>()) return obj;
  engine::log::error("{}: PoolController: ObjectTemplate \"{}\" has no PoolObjectMono", gameObject().path(),
                     ObjectTemplate->path());
  gameObject().world().Destroy(instance);
  return {};
}

engine::Routine PoolController::ReturnToPool(engine::Ref<PoolObjectMono> obj) {
  co_await engine::WaitSeconds{2.f};
  if (obj) ObjectPool::SetInPool(obj);
}

}  // namespace Template::Samples::Pool

#pragma once
// The pool sample: every release of the space key takes an object from Pool<PoolObjectMono> — a new
// instance of ObjectTemplate while the pool is empty — and puts it back 2 s (scaled game time)
// later, which hides it until a later press takes it out again, oldest first. When the controller
// is destroyed it clears the pool, whose objects die with the scene.
//
// Content:
//   { "type": "Template::Samples::Pool::PoolController",
//     "ObjectTemplate": { "asset": "templates/samples/PoolObject.json" } }
// The template's root object must carry a PoolObjectMono; instances are made as roots of the active
// scene at the template's placement. A template without one logs an error at the press and is not
// used.
#include "engine/content/Asset.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/routine/Routine.h"

namespace engine::content {
class FieldTable;
}

namespace Template::Samples::Pool {

class PoolObjectMono;

class PoolController : public engine::Behaviour {
 public:
  static const engine::content::FieldTable& Fields();

  // Object template of a PoolObjectMono, set in the scene.
  engine::Ref<engine::Prefab> ObjectTemplate;

 protected:
  void Update() override;
  void OnDestroy() override;

 private:
  // A new instance of ObjectTemplate, or an empty handle when it has no PoolObjectMono.
  engine::Ref<PoolObjectMono> MakeObject();
  // Puts `obj` back into the pool after 2 s.
  engine::Routine ReturnToPool(engine::Ref<PoolObjectMono> obj);
};

}  // namespace Template::Samples::Pool

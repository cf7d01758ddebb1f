#pragma once
// Set-up of the render layer: its subsystem in a World, its types in the component registry.
#include "engine/core/World.h"

#include <vector>

namespace engine {
class Animator;
}

namespace engine::render {

// Adds the animator subsystem to the world (once; later calls do nothing).
void Install(World& world);

// Registers Camera, MeshFilter, MeshRenderer, Light, Animator and the Material and Mesh assets in
// the component registry with their field tables. Idempotent.
void RegisterRenderTypes();

// Advances the world's enabled animators on active objects after routines, in the order they
// were enabled.
class AnimatorSystem : public Subsystem {
 public:
  void AfterRoutines(float dt) override;
  void Add(Animator& a);
  void Remove(Animator& a);
  size_t count() const { return animators_.size(); }

 private:
  std::vector<Animator*> animators_;
};

}  // namespace engine::render

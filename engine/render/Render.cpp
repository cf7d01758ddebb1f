#include "engine/render/Render.h"

#include "engine/content/Registry.h"
#include "engine/render/Animator.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"

namespace engine::render {

void Install(World& world) {
  if (world.GetSubsystem<AnimatorSystem>()) return;
  auto system = std::make_unique<AnimatorSystem>();
  // Animators enabled before the system existed join now, in hierarchy order.
  for (Animator* a : world.FindObjectsOfType<Animator>())
    if (a->isActiveAndEnabled()) system->Add(*a);
  world.AddSubsystem(std::move(system));
}

void RegisterRenderTypes() {
  auto& r = content::ComponentRegistry::Instance();
  r.Register<Camera>();
  r.Register<MeshFilter>();
  r.Register<MeshRenderer>();
  r.Register<Light>();
  r.Register<Animator>();
  r.RegisterAsset<Material>();
  r.RegisterAsset<Mesh>();
}

}  // namespace engine::render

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
  r.Register<Camera>("engine::Camera");
  r.Register<MeshFilter>("engine::MeshFilter");
  r.Register<MeshRenderer>("engine::MeshRenderer");
  r.Register<Light>("engine::Light");
  r.Register<Animator>("engine::Animator");
  r.RegisterAsset<Material>("engine::Material");
  r.RegisterAsset<Mesh>("engine::Mesh");
}

}  // namespace engine::render

#include "engine/render/MeshRenderer.h"

#include "engine/core/GameObject.h"
#include "engine/render/ContentForms.h"
#include "engine/core/Transform.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"

namespace engine {

const content::FieldTable& MeshFilter::Fields() {
  using namespace content;
  static const auto table = FieldTable::Of<MeshFilter>({Field<render::MeshForm>("mesh", &MeshFilter::mesh_)});
  return table;
}

const content::FieldTable& MeshRenderer::Fields() {
  using namespace content;
  static const auto table = FieldTable::Of<MeshRenderer>({
      Property<render::MaterialForm>("material", &MeshRenderer::materialSlot, &MeshRenderer::SetMaterialSlot),
      Property("castShadows", &MeshRenderer::castShadows, &MeshRenderer::SetCastShadows),
      Property("receiveShadows", &MeshRenderer::receiveShadows, &MeshRenderer::SetReceiveShadows),
      Field<render::MeshForm>("mesh", &MeshRenderer::mesh_),
      Property<render::OptionalColorForm>("color", &MeshRenderer::colorOverride, &MeshRenderer::SetColorOverride),
  });
  return table;
}

MeshRenderer::~MeshRenderer() = default;

void MeshRenderer::SetSharedMaterial(Material* material) {
  color_.reset();
  SetMaterialSlot({Ref<Material>(material), nullptr});
}

Material& MeshRenderer::SetInlineMaterial(std::unique_ptr<Material> material) {
  if (!material) material = std::make_unique<Material>();
  color_.reset();
  SetMaterialSlot({nullptr, std::shared_ptr<Material>(std::move(material))});
  return *slot_.inlined;
}

void MeshRenderer::SetMaterialSlot(MaterialSlot slot) {
  slot_ = std::move(slot);
  Rebuild();
}

void MeshRenderer::SetColorOverride(std::optional<Color> color) {
  color_ = color;
  Rebuild();
}

void MeshRenderer::Rebuild() {
  instance_.reset();
  tinted_.reset();
  if (!color_) return;
  const Material* source = slot_.get();
  tinted_ = (source ? *source : Material::Default()).Clone();
  tinted_->SetName(source ? source->name() : Material::Default().name());
  tinted_->SetColor(*color_);
}

Material& MeshRenderer::material() {
  if (!instance_) {
    const Material* source = sharedMaterial();
    instance_ = (source ? *source : Material::Default()).Clone();
  }
  return *instance_;
}

Material& MeshRenderer::renderMaterial() const {
  if (instance_) return *instance_;
  if (Material* m = sharedMaterial()) return *m;
  return Material::Default();
}

Mesh* MeshRenderer::mesh() const {
  auto* filter = GetComponent<MeshFilter>();
  if (filter && filter->sharedMesh()) return filter->sharedMesh();
  return mesh_.get();
}

Bounds MeshRenderer::bounds() const {
  const Mesh* m = mesh();
  if (!m) return Bounds(transform().position(), Vector3(0.f));
  return m->bounds().Transformed(transform().localToWorldMatrix());
}

}  // namespace engine

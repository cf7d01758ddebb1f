#pragma once
// Draws the object's MeshFilter mesh with a material.
//
// The shared material is either an asset (shared by every renderer that names it) or an inline
// material written in the scene, owned by this renderer. material() gives this renderer its own
// instance: copied from the shared material on first access, drawn from then on, and never
// affecting the shared one or other renderers. sharedMaterial() keeps returning the shared one.
//
// Content also accepts the short form { "type": "MeshRenderer", "mesh": "box", "color": [...] }:
// "mesh" is the renderer's own mesh, used when the object has no MeshFilter, and "color" overrides
// the colour of the named material (the renderer then shares a copy of it, owned by itself).
#include "engine/core/Behaviour.h"
#include "engine/core/Geometry.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

#include <memory>
#include <optional>

namespace engine::content {
class FieldTable;
}

namespace engine {

// What a renderer names as its material: an asset, or an inline material of its own (content's
// { "color": […], "renderMode": "Opaque" }), which wins when both are set.
struct MaterialSlot {
  Ref<Material> asset;
  std::shared_ptr<Material> inlined;
  Material* get() const { return inlined ? inlined.get() : asset.get(); }
};

class MeshRenderer : public Behaviour {
 public:
  MeshRenderer() = default;
  ~MeshRenderer() override;
  static const content::FieldTable& Fields();

  // The shared material (an asset or this renderer's inline one), or nullptr when none is set.
  Material* sharedMaterial() const { return tinted_ ? tinted_.get() : slot_.get(); }
  // Names a shared material; drops any inline material, colour override and instance, so
  // material() copies anew.
  void SetSharedMaterial(Material* material);
  // Makes an inline material owned by this renderer the shared one (drops any instance).
  Material& SetInlineMaterial(std::unique_ptr<Material> material);
  bool hasInlineMaterial() const { return slot_.inlined != nullptr; }
  // The material as content names it, without the colour override (drops any instance).
  const MaterialSlot& materialSlot() const { return slot_; }
  void SetMaterialSlot(MaterialSlot slot);
  // Content's short "color": when set, the shared material is a copy of the named one (or of the
  // default) in this colour. Setting it drops any instance.
  const std::optional<Color>& colorOverride() const { return color_; }
  void SetColorOverride(std::optional<Color> color);

  // This renderer's own instance, copied on first access from the shared material (or from
  // Material::Default() when none is set).
  Material& material();
  bool hasMaterialInstance() const { return instance_ != nullptr; }
  // What the renderer draws with: the instance once made, else the shared material, else the default.
  Material& renderMaterial() const;

  bool castShadows() const { return castShadows_; }
  void SetCastShadows(bool on) { castShadows_ = on; }
  bool receiveShadows() const { return receiveShadows_; }
  void SetReceiveShadows(bool on) { receiveShadows_ = on; }

  // The mesh of the object's MeshFilter, else the renderer's own mesh, else nullptr.
  Mesh* mesh() const;
  Mesh* ownMesh() const { return mesh_.get(); }
  void SetOwnMesh(Mesh* mesh) { mesh_ = mesh; }
  // World-space axis-aligned box around the mesh's local bounds under the object's transform; a
  // zero-size box at the object's position when there is no mesh.
  Bounds bounds() const;

 private:
  void Rebuild();

  MaterialSlot slot_;
  std::optional<Color> color_;
  std::unique_ptr<Material> tinted_;    // the copy in color_, when set
  Ref<Mesh> mesh_;
  std::unique_ptr<Material> instance_;  // this renderer's own copy
  bool castShadows_ = true;
  bool receiveShadows_ = true;
};

}  // namespace engine

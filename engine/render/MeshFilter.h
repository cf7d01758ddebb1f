#pragma once
// Which mesh an object shows: a shared primitive or a mesh asset.
#include "engine/core/Component.h"
#include "engine/render/Mesh.h"

namespace engine::content {
class FieldTable;
}

namespace engine {

class MeshFilter : public Component {
 public:
  MeshFilter() = default;
  static const content::FieldTable& Fields();

  // The mesh, shared with everyone else who names it; nullptr when none is set.
  Mesh* sharedMesh() const { return mesh_.get(); }
  void SetSharedMesh(Mesh* mesh) { mesh_ = mesh; }
  Mesh* mesh() const { return sharedMesh(); }
  void SetMesh(Mesh* mesh) { SetSharedMesh(mesh); }
  void SetMesh(PrimitiveType type) { SetSharedMesh(&Mesh::Primitive(type)); }

 private:
  Ref<Mesh> mesh_;
};

}  // namespace engine

#pragma once
// Feed a mesh-rounding material every frame. The material's shader (an asset) reads them:
//   RoundMesh:   "_Center" ← Center's local position (w 0), "_Direction" ← Direction (w 0),
//                "_Power" ← Power;
//   RoundMeshV2: "_Center" as above, "_Power" ← Power, "_Offset" ← Offset.
// Without a material or a center nothing is set.
#include "engine/content/FieldTable.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/core/Transform.h"
#include "engine/render/Material.h"

namespace Template::Scripts::Utils {

class RoundMesh : public engine::Behaviour {
 public:
  static const engine::content::FieldTable& Fields();

  engine::Ref<engine::Transform> Center;
  engine::Ref<engine::Material> Material;
  float Power = 0;
  engine::Vector3 Direction{0.f};

 protected:
  void Update() override;
};

class RoundMeshV2 : public engine::Behaviour {
 public:
  static const engine::content::FieldTable& Fields();

  engine::Ref<engine::Transform> Center;
  engine::Ref<engine::Material> Material;
  float Power = 0;
  float Offset = 0;

 protected:
  void Update() override;
};

}  // namespace Template::Scripts::Utils

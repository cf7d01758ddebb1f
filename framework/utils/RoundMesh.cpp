#include "framework/utils/RoundMesh.h"

namespace Template::Scripts::Utils {

using engine::content::Field;

const engine::content::FieldTable& RoundMesh::Fields() {
  static const auto table = engine::content::FieldTable::Of<RoundMesh>({
      HELI_FIELD(RoundMesh, Center),
      HELI_FIELD(RoundMesh, Material),
      HELI_FIELD(RoundMesh, Power),
      HELI_FIELD(RoundMesh, Direction),
  });
  return table;
}

void RoundMesh::Update() {
  if (!Material || !Center) return;
  Material->SetVector("_Center", engine::Vector4(Center->localPosition(), 0.f));
  Material->SetVector("_Direction", engine::Vector4(Direction, 0.f));
  Material->SetFloat("_Power", Power);
}

const engine::content::FieldTable& RoundMeshV2::Fields() {
  static const auto table = engine::content::FieldTable::Of<RoundMeshV2>({
      HELI_FIELD(RoundMeshV2, Center),
      HELI_FIELD(RoundMeshV2, Material),
      HELI_FIELD(RoundMeshV2, Power),
      HELI_FIELD(RoundMeshV2, Offset),
  });
  return table;
}

void RoundMeshV2::Update() {
  if (!Material || !Center) return;
  Material->SetVector("_Center", engine::Vector4(Center->localPosition(), 0.f));
  Material->SetFloat("_Power", Power);
  Material->SetFloat("_Offset", Offset);
}

}  // namespace Template::Scripts::Utils

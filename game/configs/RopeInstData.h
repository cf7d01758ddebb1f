#pragma once
// The look of a rope's mesh (content/configs/RopeInstData.json). Nothing in the game reads it; the
// rope tubes are drawn by the engine's rope renderer.
#include "engine/content/Asset.h"
#include "engine/content/FieldTable.h"
#include "engine/render/Material.h"

namespace Project::Scripts::Configs::SObjects {

class RopeInstData : public engine::Asset {
 public:
  static const engine::content::FieldTable& Fields();

  engine::Ref<engine::Material> Material;
  // The rope package's cross-section asset; the engine's tubes are round, so any asset (or none).
  engine::Ref<engine::Asset> Section;
  float ThicknessScale = 5;
};

}  // namespace Project::Scripts::Configs::SObjects

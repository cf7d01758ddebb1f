#pragma once
// Draws a set piece's still parts as a few meshes: at start, every opaque mesh renderer under this
// object that nothing moves within it (no Sway on it or above it, below this object) is merged, in this object's space, into one
// mesh per look (colour and shadow flags), and the originals stop drawing. A place of twenty boxes
// in eight colours then costs eight draws instead of twenty, which is what a software-GL frame pays
// for. The objects themselves stay (their names, transforms and components), only their renderers
// are switched off. Meant for scenery that does not move after start, or that moves as one (a
// Sway on the batch's own object: a rotor's hub and blades).
#include "engine/content/FieldTable.h"
#include "engine/render/Mesh.h"
#include "framework/di/InjectedMono.h"

#include <memory>
#include <vector>

namespace Project::Scripts::Scenery {

class StaticBatch : public Template::Scripts::DI::InjectedMono {
 public:
  static const engine::content::FieldTable& Fields();

  // Renderers merged, and the merged meshes made (one draw each).
  int mergedRenderers() const { return _merged; }
  int batches() const { return static_cast<int>(_meshes.size()); }

 protected:
  void OnSyncStart() override;

 private:
  std::vector<std::unique_ptr<engine::Mesh>> _meshes;
  int _merged = 0;
};

}  // namespace Project::Scripts::Scenery

#pragma once
// The stretcher's attach-point markers: at the synchronized start, every RopeAttachPoint on its
// object and its active children, in hierarchy order. Nothing in the game reads them.
#include "engine/content/FieldTable.h"
#include "framework/di/InjectedMono.h"
#include "game/stretcher/RopeAttachPoint.h"

#include <vector>

namespace Project::Scripts::Stretcher {

class HeliAttachPoints : public Template::Scripts::DI::InjectedMono {
 public:
  static const engine::content::FieldTable& Fields();
  const std::vector<engine::Ref<RopeAttachPoint>>& Points() const { return _points; }

 protected:
  void OnSyncStart() override;

 private:
  std::vector<engine::Ref<RopeAttachPoint>> _points;
};

}  // namespace Project::Scripts::Stretcher

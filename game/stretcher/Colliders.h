#pragma once
// Keeps a list of colliders switched off for the whole level and switches them on when it is won.
#include "engine/content/FieldTable.h"
#include "engine/physics/Collider.h"
#include "framework/di/InjectedMono.h"

#include <vector>

namespace Project::Scripts::Stretcher {

class Colliders : public Template::Scripts::DI::InjectedMono {
 public:
  static const engine::content::FieldTable& Fields();

  std::vector<engine::Ref<engine::Collider>> Collider;

 protected:
  void OnSyncStart() override;
};

}  // namespace Project::Scripts::Stretcher

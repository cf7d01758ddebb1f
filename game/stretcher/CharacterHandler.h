#pragma once
// Sits on a rescued character (a ragdoll of jointed rigid bodies). When slow motion begins it damps
// every body of the character (drag and angular drag 1) and freezes them all (kinematic) 3 s of game
// time later, where they then are.
#include "engine/content/FieldTable.h"
#include "framework/di/InjectedMono.h"
#include "game/camera/OnStartSlowMo.h"

namespace Project::Scripts::General {

class CharacterHandler : public Template::Scripts::DI::InjectedMono {
 public:
  static const engine::content::FieldTable& Fields();
  static constexpr float kFreezeDelay = 3.f;

 protected:
  void OnSyncStart() override;

 private:
  void OnStartSlowMo(Cam::OnStartSlowMo);
};

}  // namespace Project::Scripts::General

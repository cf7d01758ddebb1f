#pragma once
// The win's celebration: when the level is won, a burst of small coloured cards (box meshes) flies
// out from the stretcher and rides with it, spinning, and shrinks away over _seconds; then they are
// gone. Placed on
// any object of a level (the System template carries it); nothing happens on a loss.
#include "engine/content/FieldTable.h"
#include "framework/di/InjectedMono.h"

namespace Project::Scripts::Celebration {

class WinConfetti : public Template::Scripts::DI::InjectedMono {
 public:
  static const engine::content::FieldTable& Fields();

  // Bursts the cards around an object, as its children (called on the win, around the stretcher).
  void Burst(engine::Transform& around);

 protected:
  void OnSyncStart() override;

 private:
  int _count = 36;        // cards in the burst
  float _radius = 4.f;    // how far they fly, in world units
  float _seconds = 1.6f;  // the flight; they shrink away in its last third
};

}  // namespace Project::Scripts::Celebration

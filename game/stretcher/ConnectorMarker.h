#pragma once
// The look of a connector, on the connector's object: its ring pulses while the connector is free,
// sits still and dark once a head has it, and lights up (with a disc the size of the snap radius)
// while a dragged head would attach to it if dropped now. A drop that finds no connector flashes
// the nearest free one red and shakes it, so the player sees where the head should have gone.
//   _ring  the ring drawn over the connector (a child with a MeshRenderer)
//   _halo  the disc shown while lit, scaled to the snap radius (a child with a MeshRenderer; its
//          mesh a unit cylinder lying along the camera's view, so it faces the camera)
#include "engine/content/FieldTable.h"
#include "engine/core/GameObject.h"
#include "engine/render/MeshRenderer.h"
#include "framework/di/InjectedMono.h"

#include <vector>

namespace Project::Scripts {
class Connector;
}
namespace Project::Scripts::Rope {
class RopeHead;
}

namespace Project::Scripts::Stretcher {

class ConnectorMarker : public Template::Scripts::DI::InjectedMono {
 public:
  static const engine::content::FieldTable& Fields();

  enum class Look { Free, Lit, Taken, Missed };
  Look look() const { return _look; }
  // Shows a drop that missed: red and shaking for kMissSeconds.
  void FlashMiss();

  static constexpr float kMissSeconds = 0.45f;
  static constexpr float kPulseHz = 1.4f;

 protected:
  void OnSyncStart() override;
  void LateUpdate() override;

 private:
  engine::Ref<engine::GameObject> _ring;
  engine::Ref<engine::GameObject> _halo;
  engine::Ref<Connector> _connector;
  std::vector<engine::Ref<Rope::RopeHead>> _heads;
  engine::Vector3 _ringScale{1.f};
  engine::Vector3 _ringPosition{0.f};
  float _missUntil = -1.f;
  Look _look = Look::Free;
  bool _started = false;
};

}  // namespace Project::Scripts::Stretcher

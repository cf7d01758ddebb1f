#pragma once
// Feedback on what happens in flight, seen and felt (the haptic honours the "Haptic" setting):
//   - each gust (a new side push of the stretcher): a haptic tap and a puff of air on the side it
//     comes from (a few pale spheres that grow and fade over kPuffSeconds);
//   - a rope left free when the flight starts: its head blinks red for kBlinkSeconds;
//   - a lost level: a haptic tap.
// Before the flight a marker (a pin with a yellow diamond) stands over the load's balance point:
// the centre of mass of the stretcher (at its flight mass) and everything it carries (the
// characters' bodies, any cargo), so the player sees where the ropes must share the load.
// Attaching a rope and winning are felt through the ropes system and the level helper.
// The puffs are made once, at the start; a steady frame makes nothing.
#include "engine/content/FieldTable.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Rigidbody.h"
#include "framework/di/InjectedMono.h"

#include <array>
#include <vector>

namespace Project::Scripts::Stretcher {
class Stretcher;
}
namespace Project::Scripts::Rope {
class RopeHead;
}

namespace Project::Scripts::Ui {

class ActionFeedback : public Template::Scripts::DI::InjectedMono {
 public:
  static const engine::content::FieldTable& Fields();

  static constexpr float kPuffSeconds = 0.6f;
  static constexpr float kBlinkSeconds = 1.2f;
  static constexpr int kPuffs = 5;

  int gustsSeen() const { return _gusts; }
  // The load's balance point (world), as the marker shows it.
  engine::Vector3 BalancePoint() const;
  engine::GameObject* balanceMarker() const { return _marker.get(); }
  // Heads blinking now.
  int blinking() const;

 protected:
  void OnSyncStart() override;
  void LateUpdate() override;

 private:
  void Puff();
  void MakeBalanceMarker();

  struct Blink {
    engine::Ref<engine::GameObject> model;
    engine::Color color{1.f, 1.f, 1.f, 1.f};
  };
  engine::Ref<Stretcher::Stretcher> _stretcher;
  std::vector<engine::Ref<Rope::RopeHead>> _heads;
  std::vector<Blink> _blinks;
  std::vector<engine::Ref<engine::Rigidbody>> _load;  // what the stretcher carries
  engine::Ref<engine::GameObject> _marker;
  std::array<engine::Ref<engine::GameObject>, kPuffs> _puffs;
  std::array<engine::Vector3, kPuffs> _puffDrift{};
  float _puffStart = -1.f;
  float _blinkStart = -1.f;
  float _lastPush = 0.f;
  int _gusts = 0;
  bool _flying = false;
};

}  // namespace Project::Scripts::Ui

#pragma once
// A trigger volume around the rescued character: tells the level helper when a jointed body part
// (a collider whose object has a joint) leaves it and when it comes back. Other colliders are ignored.
#include "engine/content/FieldTable.h"
#include "engine/physics/Collider.h"
#include "framework/di/InjectedMono.h"

namespace Project::Scripts::System {
class LevelHelper;
}

namespace Project::Scripts::Stretcher {

class LoseTrigger : public Template::Scripts::DI::InjectedMono {
 public:
  static const engine::content::FieldTable& Fields();

 protected:
  void OnTriggerEnter(engine::Collider& other) override;
  void OnTriggerExit(engine::Collider& other) override;

 private:
  engine::Ref<System::LevelHelper> _levelHelper;
};

}  // namespace Project::Scripts::Stretcher

#pragma once
// Injection sample: receives the rigid body on its own object (a Get field) and names it at start.
#include "engine/content/FieldTable.h"
#include "engine/physics/Rigidbody.h"
#include "framework/di/InjectedMono.h"

namespace Template::Samples::DI {

class GetRigidbody : public Template::Scripts::DI::InjectedMono {
 public:
  static const engine::content::FieldTable& Fields();

 protected:
  void Start() override;

 private:
  engine::Ref<engine::Rigidbody> _rigidbody;
};

}  // namespace Template::Samples::DI

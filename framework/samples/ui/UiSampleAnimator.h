#pragma once
// The interface sample's motion: on Start it spins an icon without end, pulses a button's scale
// back and forth, refills a radial image in a loop and fades a label in and out, all with tweens;
// ToggleTarget (for a button's onClick) shows or hides an object.
//
// Content:
//   { "type": "Template::Samples::UI::UiSampleAnimator", "_spinner": { "ref": "/Canvas/Gear" },
//     "_pulse": { "ref": "/Canvas/Button" }, "_fill": { "ref": "/Canvas/Ring" },
//     "_fade": { "ref": "/Canvas/Hint" }, "_toggled": { "ref": "/Cube" } }
// Every reference may be null: that motion is left out.
#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"

namespace engine::content {
class FieldTable;
}

namespace Template::Samples::UI {

class UiSampleAnimator : public engine::Behaviour {
 public:
  static const engine::content::FieldTable& Fields();

  // Shows the toggled object when hidden, hides it when shown.
  void ToggleTarget();

 protected:
  void Start() override;

 private:
  engine::Ref<engine::Transform> _spinner;
  engine::Ref<engine::Transform> _pulse;
  engine::Ref<engine::ui::Image> _fill;
  engine::Ref<engine::ui::Graphic> _fade;
  engine::Ref<engine::GameObject> _toggled;
};

}  // namespace Template::Samples::UI

#pragma once
// A second, animated fly control: hidden until OnShowFlyButton, then active until the finish.
// While active, a press on its collider fires OnClickFlyButton true and a release (wherever the
// pointer is by then) false, and the blend routine eases the animator's "Blend" parameter toward
// 1 while pressed and 0 when released (factor frame time × _speed per frame). Nothing in the game
// fires OnShowFlyButton; a scene that wants the joystick fires it.
#include "engine/content/FieldTable.h"
#include "engine/core/GameObject.h"
#include "engine/render/Animator.h"
#include "engine/routine/Routine.h"
#include "engine/ui/PointerEvents.h"
#include "framework/di/InjectedMono.h"

#include <string_view>

namespace Project::Scripts {

class JoystickHandler : public Template::Scripts::DI::InjectedMono, public engine::ui::IColliderPointerHandler {
 public:
  static const engine::content::FieldTable& Fields();

  // The animator parameter the blend drives (named once for every joystick).
  static constexpr std::string_view Blend = "Blend";

  void OnMouseDown() override;
  void OnMouseUp() override;

  bool isActive() const { return _isActive; }
  float blendValue() const { return _blendVal; }

 protected:
  void OnSyncStart() override;

 private:
  engine::Routine AnimeController();

  engine::Ref<engine::Animator> _animator;
  engine::Ref<engine::GameObject> _view;
  float _speed = 1;
  float _blendVal = 0;
  float _targetBlendVal = 0;
  bool _isActive = false;
};

}  // namespace Project::Scripts

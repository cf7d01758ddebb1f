#pragma once
// The start menu every level opens on. One frame after the scene starts it shows its view; the
// player's tap (a release of the primary pointer anywhere while IsTap is set, or a scene button
// bound to OnClick) fires StartMenu::OnStartLevel, on which the in-game view, the money display,
// the settings button, the input reader, the camera and the tutorial cursor start; then the menu
// hides its view and switches its own object off, so a level starts exactly once per scene.
//
// The press effect: with a _squashObject set, the start action runs once a short squash of that
// transform is over (its scale dips to 90 % and comes back within 0.2 s of unscaled time, so a
// slow-motion time scale cannot hold it); without one the start action runs inside OnClick. A tap
// during a running squash is ignored.
#include "engine/content/FieldTable.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/routine/Routine.h"
#include "framework/di/InjectedMono.h"
#include "framework/signals/Callback.h"
#include "framework/signals/ISignal.h"

namespace Template::Scripts::UI::StartMenu {

class StartMenu : public Template::Scripts::DI::InjectedMono {
 public:
  // The player has left the start menu and the level begins.
  struct OnStartLevel : Template::Scripts::Signal::ISignal {};

  static const engine::content::FieldTable& Fields();

  // Starts the level (through the press effect when there is one).
  void OnClick();

  bool IsTap = true;

  static constexpr float kSquashScale = 0.9f;
  static constexpr float kSquashSeconds = 0.2f;

 protected:
  void Start() override;
  void Update() override;

 private:
  engine::Routine ShowView();
  engine::Routine SquashRoutine(Template::Scripts::Callback<> callBack);
  void StartAction();

  engine::Ref<engine::GameObject> _view;
  engine::Ref<engine::Transform> _squashObject;
  bool _squashing = false;
};

}  // namespace Template::Scripts::UI::StartMenu

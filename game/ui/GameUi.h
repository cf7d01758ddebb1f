#pragma once
// The in-game screen: its view shows when the level starts and hides at the finish; the start/fly
// button shows exactly while the ropes system says a rope is attached; the remaining-height text
// (only when _timerEnabled) shows the height still to climb in the number's default text form
// ("12.5", "87.34621": up to seven significant digits, as a 32-bit float prints); Replay() reloads
// the level.
#include "engine/content/FieldTable.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Text.h"
#include "framework/di/InjectedMono.h"

#include <string>

namespace Project::Scripts::Ui {

class GameUi : public Template::Scripts::DI::InjectedMono {
 public:
  static const engine::content::FieldTable& Fields();

  // The remaining-height text on or off (content sets it through _timerEnabled; the game's levels
  // leave it off and show the climb on the progress panel).
  bool timerEnabled() const { return _timerEnabled; }
  void SetTimerEnabled(bool on) { _timerEnabled = on; }

  // Bound to the in-game replay button: reloads the current level.
  void Replay();

  // A float's default text form: general format, up to 7 significant digits, "E" exponents.
  static std::string DefaultText(float value);

 protected:
  void OnSyncStart() override;

 private:
  engine::Ref<engine::GameObject> _view;
  engine::Ref<engine::GameObject> _button;
  engine::Ref<engine::ui::Text> _timer;
  bool _timerEnabled = false;
};

}  // namespace Project::Scripts::Ui

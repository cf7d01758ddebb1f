#pragma once
// The money display and the level number on screen.
//   MoneyText: its own text label shows the balance in plain decimal (no sign, no grouping), set
//              once when the scene starts — a credit later in the scene shows from the next scene.
//   MoneyView: hides the money display's root at the start, shows it when play begins
//              (StartMenu::OnStartLevel) and hides it again when the level ends (FinishSignal).
//   LevelText: its own text label shows "LEVEL 1" (with the prefix) or "1", the number of the
//              level being played, set once when the scene starts.
#include "engine/content/FieldTable.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Text.h"
#include "framework/di/InjectedMono.h"

namespace Template::Scripts::Monetization {
class MoneySystem;
}

namespace Template::Scripts::UI::Helpers {

class MoneyText : public Template::Scripts::DI::InjectedMono {
 public:
  static const engine::content::FieldTable& Fields();

 protected:
  void OnSyncStart() override;

 private:
  engine::Ref<Template::Scripts::Monetization::MoneySystem> _money;
  engine::Ref<engine::ui::Text> _text;
};

class MoneyView : public Template::Scripts::DI::InjectedMono {
 public:
  static const engine::content::FieldTable& Fields();

 protected:
  void OnSyncStart() override;

 private:
  engine::Ref<engine::GameObject> _root;
};

class LevelText : public Template::Scripts::DI::InjectedMono {
 public:
  static const engine::content::FieldTable& Fields();

 protected:
  void OnSyncStart() override;

 private:
  bool _usePrefix = true;
  engine::Ref<engine::ui::Text> _text;
};

}  // namespace Template::Scripts::UI::Helpers

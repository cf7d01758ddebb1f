#include "framework/ui/MoneyTexts.h"

#include "framework/di/Markers.h"
#include "framework/levels/SceneProgression.h"
#include "framework/signals/SignalBus.h"
#include "framework/ui/FinishLevelHandler.h"
#include "framework/ui/MoneySystem.h"
#include "framework/ui/StartMenu.h"

#include <string>

namespace Template::Scripts::UI::Helpers {

using engine::content::Field;
using Template::Scripts::DI::Get;
using Template::Scripts::DI::In;

const engine::content::FieldTable& MoneyText::Fields() {
  static const auto table = engine::content::FieldTable::Of<MoneyText>(
      &InjectedMono::Fields(), {HELI_FIELD(MoneyText, _money, In), HELI_FIELD(MoneyText, _text, Get)});
  return table;
}

void MoneyText::OnSyncStart() {
  if (_text && _money) _text->SetText(std::to_string(_money->PlayerMoney()));
}

const engine::content::FieldTable& MoneyView::Fields() {
  static const auto table =
      engine::content::FieldTable::Of<MoneyView>(&InjectedMono::Fields(), {HELI_FIELD(MoneyView, _root)});
  return table;
}

void MoneyView::OnSyncStart() {
  if (_root) _root->SetActive(false);
  SignalBus->Sub<StartMenu::StartMenu::OnStartLevel>(this, [this](StartMenu::StartMenu::OnStartLevel) {
    if (_root) _root->SetActive(true);
  });
  SignalBus->Sub<WinLose::FinishLevelHandler::FinishSignal>(this, [this](WinLose::FinishLevelHandler::FinishSignal) {
    if (_root) _root->SetActive(false);
  });
}

const engine::content::FieldTable& LevelText::Fields() {
  static const auto table = engine::content::FieldTable::Of<LevelText>(
      &InjectedMono::Fields(), {HELI_FIELD(LevelText, _usePrefix), HELI_FIELD(LevelText, _text, Get)});
  return table;
}

void LevelText::OnSyncStart() {
  if (!_text) return;
  const std::string n = std::to_string(Levels::SceneProgression::TotalFinishedScenes());
  _text->SetText(_usePrefix ? "LEVEL " + n : n);
}

}  // namespace Template::Scripts::UI::Helpers

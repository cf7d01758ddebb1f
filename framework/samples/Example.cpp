#include "framework/samples/Example.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "framework/di/Markers.h"
#include "framework/signals/SignalBus.h"
#include "framework/ui/FinishLevelHandler.h"
#include "framework/ui/StartMenu.h"

namespace Project::Scripts::Example {

using Template::Scripts::UI::StartMenu::StartMenu;
using Template::Scripts::UI::WinLose::FinishLevelHandler;

const engine::content::FieldTable& Example::Fields() {
  using engine::content::Field;
  static const auto table = engine::content::FieldTable::Of<Example>(
      &InjectedMono::Fields(), {
                                   HELI_FIELD(Example, _text),
                                   HELI_FIELD(Example, _canvas, Template::Scripts::DI::GetChild),
                               });
  return table;
}

void Example::ShowCanvas(bool show) {
  if (_canvas) _canvas->gameObject().SetActive(show);
}

void Example::OnSyncStart() {
  SignalBus->Sub<StartMenu::OnStartLevel>(this, [this](StartMenu::OnStartLevel) {
    ShowCanvas(true);
    if (_text) _text->SetText("Game Loop");
  });
  SignalBus->Sub<FinishLevelHandler::FinishSignal>(this, [this](FinishLevelHandler::FinishSignal obj) {
    ShowCanvas(false);
    if (_text) _text->SetText(obj.IsWin ? "Win" : "Lose");
  });
  ShowCanvas(false);
}

engine::Routine Example::OnSyncLastCallRoutine() {
  co_await engine::WaitFrame{};
  engine::log::info("CallFromWaitRoutine1");
  co_await engine::WaitFrame{};
  engine::log::info("CallFromWaitRoutine2");
}

void Example::OnWin() {
  SignalBus->Fire(FinishLevelHandler::FinishSignal{.IsWin = true, .AmountOfPoints = 20, .ShowPoints = true});
}

void Example::OnFail() {
  SignalBus->Fire(FinishLevelHandler::FinishSignal{.IsWin = false, .AmountOfPoints = 20, .ShowPoints = false});
}

}  // namespace Project::Scripts::Example

#include "framework/ui/FinishSignalKeys.h"

#include "engine/input/Input.h"
#include "framework/signals/SignalBus.h"
#include "framework/ui/FinishLevelHandler.h"

namespace Template::Scripts::UI::WinLose {

void FinishSignalKeys::Update() {
  if (!SignalBus) return;
  if (engine::Input::GetKeyDown(engine::KeyCode::W))
    SignalBus->Fire(FinishLevelHandler::FinishSignal{.IsWin = true, .AmountOfPoints = kWinPoints, .ShowPoints = true});
  if (engine::Input::GetKeyDown(engine::KeyCode::L))
    SignalBus->Fire(FinishLevelHandler::FinishSignal{.IsWin = false, .AmountOfPoints = 0, .ShowPoints = true});
}

}  // namespace Template::Scripts::UI::WinLose

#pragma once
// The game-loop example: the smallest level logic on the framework's flow. It shows its canvas
// with "Game Loop" when play begins, hides it and shows "Win" or "Lose" when the level ends, and
// its two buttons end the level as won (worth 20, amount shown) or lost. Its last-call routine
// logs "CallFromWaitRoutine1" and, a frame later, "CallFromWaitRoutine2".
#include "engine/content/FieldTable.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "framework/di/InjectedMono.h"

namespace Project::Scripts::Example {

class Example : public Template::Scripts::DI::InjectedMono {
 public:
  static const engine::content::FieldTable& Fields();

  void OnWin();
  void OnFail();

 protected:
  void OnSyncStart() override;
  engine::Routine OnSyncLastCallRoutine() override;

 private:
  void ShowCanvas(bool show);

  engine::Ref<engine::ui::Text> _text;
  engine::Ref<engine::ui::Canvas> _canvas;
};

}  // namespace Project::Scripts::Example

#pragma once
// A level progress bar with the current and the next level number, fed one UiProgressData record
// at a time (nothing in this game delivers one: a game that uses the view supplies the publisher).
//   UiProgressView::SignalOnEvent: the panel shown exactly when IsActiveView, then the bar updated.
//   UiProgressViewBar: measures the fill's full width once, when it is created; UpdateData sets the
//   fill's width to that × ProgressProc (height unchanged) and the two numbers in plain decimal.
//   A ProgressProc outside 0 … 1 (or not a number) is limited to that range, so the fill never
//   outgrows its bar or turns negative.
#include "engine/content/FieldTable.h"
#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

#include <cstdint>

namespace Template::Scripts::UI::Progress {

struct UiProgressData {
  bool IsActiveView = false;
  float ProgressProc = 0;
  std::int32_t CurrentLevel = 0;
  std::int32_t NextLevel = 0;
};

class UiProgressViewBar : public engine::Behaviour {
 public:
  static const engine::content::FieldTable& Fields();
  void UpdateData(const UiProgressData& data);
  float totalBarLength() const { return _totalBarLength; }

 protected:
  void Awake() override;

 private:
  engine::Ref<engine::ui::Text> _currentLevelText;
  engine::Ref<engine::ui::Text> _nextLevelText;
  engine::Ref<engine::ui::RectTransform> _bar;
  float _totalBarLength = 0;
};

class UiProgressView : public engine::Behaviour {
 public:
  static const engine::content::FieldTable& Fields();
  // Public so that a game's publisher (and tests) can deliver the record.
  void SignalOnEvent(const UiProgressData& data);

 private:
  engine::Ref<engine::GameObject> _panel;
  engine::Ref<UiProgressViewBar> _viewBar;
};

}  // namespace Template::Scripts::UI::Progress

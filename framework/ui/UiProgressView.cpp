#include "framework/ui/UiProgressView.h"

#include <cmath>
#include <string>

namespace Template::Scripts::UI::Progress {

using engine::content::Field;

const engine::content::FieldTable& UiProgressViewBar::Fields() {
  static const auto table = engine::content::FieldTable::Of<UiProgressViewBar>({
      HELI_FIELD(UiProgressViewBar, _currentLevelText),
      HELI_FIELD(UiProgressViewBar, _nextLevelText),
      HELI_FIELD(UiProgressViewBar, _bar),
  });
  return table;
}

void UiProgressViewBar::Awake() {
  if (_bar) _totalBarLength = _bar->rect().width;
}

void UiProgressViewBar::UpdateData(const UiProgressData& data) {
  if (_bar) {
    const float p = std::isnan(data.ProgressProc) ? 0.f : std::fmin(std::fmax(data.ProgressProc, 0.f), 1.f);
    _bar->SetSizeWithCurrentAnchors(0, _totalBarLength * p);
  }
  if (_currentLevelText) _currentLevelText->SetText(std::to_string(data.CurrentLevel));
  if (_nextLevelText) _nextLevelText->SetText(std::to_string(data.NextLevel));
}

const engine::content::FieldTable& UiProgressView::Fields() {
  static const auto table = engine::content::FieldTable::Of<UiProgressView>({
      HELI_FIELD(UiProgressView, _panel),
      HELI_FIELD(UiProgressView, _viewBar),
  });
  return table;
}

void UiProgressView::SignalOnEvent(const UiProgressData& data) {
  if (_panel) _panel->SetActive(data.IsActiveView);
  if (_viewBar) _viewBar->UpdateData(data);
}

}  // namespace Template::Scripts::UI::Progress

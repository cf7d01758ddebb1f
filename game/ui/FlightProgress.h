#pragma once
// Feeds the level's progress panel (UiProgressView) in flight: from the first press of the fly
// button, every frame, the share of the win height the helicopter has climbed, eased toward the
// true value so the bar glides (kEaseSeconds), with this level's number and the next; a helicopter
// marker rides the bar's filled end. The panel shows from the flight's start and hides at the finish.
//   _view    the progress view fed
//   _bar     the bar's full-length rect (the marker's track)
//   _marker  the helicopter marker (optional), a rect moved along _bar
#include "engine/content/FieldTable.h"
#include "engine/ui/RectTransform.h"
#include "framework/di/InjectedMono.h"
#include "framework/ui/UiProgressView.h"

namespace Project::Scripts::Helicopter {
class Helicopter;
}
namespace Project::Scripts::System {
class LevelHelper;
}

namespace Project::Scripts::Ui {

class FlightProgress : public Template::Scripts::DI::InjectedMono {
 public:
  static const engine::content::FieldTable& Fields();

  static constexpr float kEaseSeconds = 0.2f;
  // The share shown now (0 to 1), eased.
  float shown() const { return _shown; }

 protected:
  void OnSyncStart() override;
  void Update() override;

 private:
  void Deliver();

  engine::Ref<Template::Scripts::UI::Progress::UiProgressView> _view;
  engine::Ref<engine::ui::RectTransform> _bar;
  engine::Ref<engine::ui::RectTransform> _marker;
  engine::Ref<System::LevelHelper> _levelHelper;
  engine::Ref<Helicopter::Helicopter> _helicopter;
  float _startY = 0;
  float _shown = 0;
  bool _flying = false;
  bool _finished = false;
};

}  // namespace Project::Scripts::Ui

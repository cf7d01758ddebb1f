#pragma once
// One line on the lose screen saying what went wrong, from what the level saw: a rope that was
// still free when the flight started ("_ropeFreeText"), else the rescued person fell off
// ("_fellOffText"). Set when the level is lost; the text label is the lose screen's.
#include "engine/content/FieldTable.h"
#include "engine/ui/Text.h"
#include "framework/di/InjectedMono.h"

#include <string>

namespace Project::Scripts::System {
class RopesSystem;
}

namespace Project::Scripts::Ui {

class LoseReason : public Template::Scripts::DI::InjectedMono {
 public:
  static const engine::content::FieldTable& Fields();

  // Ropes that were not attached when the flight started (-1 before the flight).
  int freeAtFlightStart() const { return _freeAtStart; }

 protected:
  void OnSyncStart() override;

 private:
  engine::Ref<engine::ui::Text> _text;
  std::string _ropeFreeText = "A rope was left free";
  std::string _fellOffText = "The person fell off the stretcher";
  engine::Ref<System::RopesSystem> _ropesSystem;
  int _freeAtStart = -1;
};

}  // namespace Project::Scripts::Ui

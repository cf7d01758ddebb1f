#pragma once
// Decides how a level ends (in the system container). Won: the helicopter has climbed _distanceWin
// above the height at which its flight started (checked once a second of game time from the flight's
// start, with OnSetTimer reporting the height still to climb). Lost: _exitColliderNr jointed parts of one character have left the
// lose trigger and not come back; the camera is then sent to follow the part that left last, which
// starts the slow motion. Whichever comes first ends the level; the other can no longer happen.
#include "engine/content/FieldTable.h"
#include "engine/physics/Collider.h"
#include "engine/routine/Routine.h"
#include "framework/di/InjectedMono.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace Project::Scripts::Helicopter {
class Helicopter;
}
namespace Project::Scripts::General {
class CharacterHandler;
}

namespace Project::Scripts::System {

class LevelHelper : public Template::Scripts::DI::InjectedMono {
 public:
  static const engine::content::FieldTable& Fields();

  // Points the level pays on a win.
  static constexpr std::int32_t kWinPoints = 22;

  void StartTimer(Helicopter::Helicopter* helicopter);
  void AddExitTriggerCollider(engine::Collider& collider);
  void AddEnterTriggerCollider(engine::Collider& collider);

  bool isFinished() const { return _isFinished; }
  // Finished by the climb (false while playing and after a loss).
  bool isWon() const { return _won; }
  std::int32_t distanceWin() const { return _distanceWin; }
  // Parts of the character that owns `collider` now counted as outside.
  int OutsideCount(const General::CharacterHandler* character) const;

 private:
  engine::Routine Timer(engine::Ref<Helicopter::Helicopter> helicopter);
  using Entry = std::pair<engine::Ref<General::CharacterHandler>, std::vector<engine::Ref<engine::Collider>>>;
  Entry* EntryOf(const General::CharacterHandler* character);
  static General::CharacterHandler* CharacterOf(engine::Collider& collider);

  std::int32_t _distanceWin = 100;
  std::int32_t _exitColliderNr = 2;
  // Per character, the jointed colliders that have left the lose trigger and not come back.
  std::vector<Entry> _characterColliders;
  engine::Ref<Helicopter::Helicopter> _helicopter;
  engine::RoutineHandle _routine;
  bool _isFinished = false;
  bool _won = false;
};

}  // namespace Project::Scripts::System

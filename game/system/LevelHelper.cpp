#include "game/system/LevelHelper.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/core/Log.h"
#include "framework/ads/HapticHandler.h"
#include "framework/signals/SignalBus.h"
#include "game/camera/OnSetCameraPosition.h"
#include "game/helicopter/Helicopter.h"
#include "game/stretcher/CharacterHandler.h"
#include "game/system/LevelSignals.h"
#include "game/ui/OnSetTimer.h"

#include <algorithm>
#include <cmath>

namespace Project::Scripts::System {

const engine::content::FieldTable& LevelHelper::Fields() {
  using engine::content::Field;
  static const auto table = engine::content::FieldTable::Of<LevelHelper>(
      &InjectedMono::Fields(), {
                                   HELI_FIELD(LevelHelper, _distanceWin),
                                   HELI_FIELD(LevelHelper, _exitColliderNr),
                                   HELI_FIELD(LevelHelper, _isFinished),
                               });
  return table;
}

void LevelHelper::StartTimer(Helicopter::Helicopter* helicopter) {
  _helicopter = engine::Ref<Helicopter::Helicopter>(helicopter);
  if (!helicopter) return;
  _routine = StartRoutine(Timer(_helicopter));
}

engine::Routine LevelHelper::Timer(engine::Ref<Helicopter::Helicopter> helicopter) {
  const float finalHeight = helicopter->transform().position().y + static_cast<float>(_distanceWin);
  // The checks keep to whole seconds of game time from the start: each one-second wait ends on the
  // first frame past it, and counted from there the lateness of every check would add up (seconds
  // by the win at a slow frame rate).
  const double start = gameObject().world().time().time;
  int checks = 0;
  // A helicopter that is gone ends the watch: nothing is left to climb.
  while (helicopter && helicopter->transform().position().y < finalHeight && !_isFinished) {
    ++checks;
    co_await engine::WaitSeconds{static_cast<float>(start + checks - gameObject().world().time().time)};
    if (!helicopter) co_return;
    if (SignalBus) SignalBus->Fire(Ui::OnSetTimer{.Time = finalHeight - helicopter->transform().position().y});
  }
  if (!helicopter || _isFinished) co_return;
  if (SignalBus) SignalBus->Fire(FinishSignal{.IsWin = true, .AmountOfPoints = kWinPoints, .ShowPoints = true});
  _isFinished = true;
  _won = true;
  HapticHandler::SmallHaptic();  // the win is felt as well as seen
}

General::CharacterHandler* LevelHelper::CharacterOf(engine::Collider& collider) {
  engine::Transform* root = &collider.transform();
  while (root->parent()) root = root->parent();
  return root->gameObject().GetComponentInChildren<General::CharacterHandler>();
}

LevelHelper::Entry* LevelHelper::EntryOf(const General::CharacterHandler* character) {
  for (Entry& e : _characterColliders)
    if (e.first.get() == character) return &e;
  return nullptr;
}

int LevelHelper::OutsideCount(const General::CharacterHandler* character) const {
  for (const Entry& e : _characterColliders)
    if (e.first.get() == character) return static_cast<int>(e.second.size());
  return 0;
}

void LevelHelper::AddExitTriggerCollider(engine::Collider& collider) {
  General::CharacterHandler* character = CharacterOf(collider);
  if (!character) return;  // a part of no character is not counted
  engine::Ref<engine::Collider> part(&collider);
  if (Entry* e = EntryOf(character)) {
    if (std::find(e->second.begin(), e->second.end(), part) == e->second.end()) e->second.push_back(part);
  } else {
    _characterColliders.push_back(Entry{engine::Ref<General::CharacterHandler>(character), {part}});
  }
  for (size_t i = 0; i < _characterColliders.size(); ++i) {
    if (static_cast<std::int32_t>(_characterColliders[i].second.size()) < _exitColliderNr || _isFinished) continue;
    _isFinished = true;
    StopRoutine(_routine);
    if (!SignalBus) continue;
    SignalBus->Fire(FinishSignal{.IsWin = false, .AmountOfPoints = 0, .ShowPoints = true});
    SignalBus->Fire(Cam::OnSetCameraPosition{.FollowFly = false,
                                             .FollowCharacter = true,
                                             .Target = engine::Ref<engine::Transform>(&collider.transform()),
                                             .PositionID = Cam::CameraPositionId::Start});
  }
}

void LevelHelper::AddEnterTriggerCollider(engine::Collider& collider) {
  General::CharacterHandler* character = CharacterOf(collider);
  Entry* e = character ? EntryOf(character) : nullptr;
  if (!e) return;
  auto it = std::find(e->second.begin(), e->second.end(), engine::Ref<engine::Collider>(&collider));
  if (it != e->second.end()) e->second.erase(it);
}

}  // namespace Project::Scripts::System

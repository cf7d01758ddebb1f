#include "game/system/RopesSystem.h"

#include "framework/ads/HapticHandler.h"
#include "framework/signals/SignalBus.h"
#include "game/rope/Connector.h"
#include "game/rope/RopeHandler.h"
#include "game/rope/RopeHandler.h"
#include "game/ui/OnShowStartButton.h"

namespace Project::Scripts::System {

const engine::content::FieldTable& RopesSystem::Fields() {
  static const auto table = engine::content::FieldTable::Of<RopesSystem>(&InjectedMono::Fields(), {});
  return table;
}

RopeData* RopesSystem::Find(Rope::RopeHandler* ropeHandler) {
  for (RopeData& d : _ropesData)
    if (d.RopeHandler.get() == ropeHandler) return &d;
  return nullptr;
}

void RopesSystem::AddRope(Rope::RopeHandler* ropeHandler) {
  _ropesData.push_back(RopeData{engine::Ref<Rope::RopeHandler>(ropeHandler), false});
}

void RopesSystem::AttachRope(Rope::RopeHandler* ropeHandler) {
  RopeData* d = Find(ropeHandler);
  if (SignalBus) SignalBus->Fire(Ui::OnShowStartButton{.ShowButton = true});
  if (d) d->IsAttached = true;
  HapticHandler::SmallHaptic();  // the player feels the head snap on (where a device and the setting allow)
}

void RopesSystem::DetachRope(Rope::RopeHandler* ropeHandler) {
  if (RopeData* d = Find(ropeHandler)) d->IsAttached = false;
  if (AttachedCount() == 0 && SignalBus) SignalBus->Fire(Ui::OnShowStartButton{.ShowButton = false});
}

int RopesSystem::AttachedCount() const {
  int n = 0;
  for (const RopeData& d : _ropesData) n += d.IsAttached ? 1 : 0;
  return n;
}

}  // namespace Project::Scripts::System

namespace Project::Scripts {

const engine::content::FieldTable& Connector::Fields() {
  static const auto table = engine::content::FieldTable::Of<Connector>(
      &InjectedMono::Fields(), {engine::content::Property("IsFree", &Connector::IsFree, &Connector::SetFreeFromContent)});
  return table;
}

}  // namespace Project::Scripts

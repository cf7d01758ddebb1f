#pragma once
// The registry of the level's ropes (in the system container): one record per rope handler, in the
// order they registered, with whether its head is on a connector. Fires OnShowStartButton with true
// on every attach, and with false when a detach leaves no rope attached.
#include "engine/content/FieldTable.h"
#include "framework/di/InjectedMono.h"

#include <vector>

namespace Project::Scripts::Rope {
class RopeHandler;
}

namespace Project::Scripts::System {

struct RopeData {
  engine::Ref<Rope::RopeHandler> RopeHandler;
  bool IsAttached = false;
};

class RopesSystem : public Template::Scripts::DI::InjectedMono {
 public:
  static const engine::content::FieldTable& Fields();

  void AddRope(Rope::RopeHandler* ropeHandler);
  void AttachRope(Rope::RopeHandler* ropeHandler);
  void DetachRope(Rope::RopeHandler* ropeHandler);

  const std::vector<RopeData>& ropesData() const { return _ropesData; }
  int AttachedCount() const;

 private:
  RopeData* Find(Rope::RopeHandler* ropeHandler);
  std::vector<RopeData> _ropesData;
};

}  // namespace Project::Scripts::System

#pragma once
// A per-frame tick for code that lives outside behaviours. TimeService is a plain registry of
// IUpdater objects; TimeServiceMono is the behaviour that owns one and ticks it every frame with
// the scaled frame time.
//
// The registry holds updaters by address and owns none of them: an updater unregisters itself
// before it goes (MissingDetector does so in its destructor). The walk of UpdateFromMono goes by
// index and re-reads the length before each step, so an updater registered during the walk is
// ticked in the same pass, and one that unregisters an earlier entry or its own makes the walk skip
// the entry that moves into the freed place. Main thread only.
#include "engine/core/Behaviour.h"

#include <memory>
#include <vector>

namespace Template::Scripts::TimeServices {

class IUpdater {
 public:
  virtual ~IUpdater() = default;
  // `deltaTime`: the frame time in seconds, the same value for every updater of one pass.
  virtual void OnUpdate(const float& deltaTime) = 0;
};

class TimeService {
 public:
  TimeService() = default;
  TimeService(const TimeService&) = delete;
  TimeService& operator=(const TimeService&) = delete;

  // Appends; the same updater may be registered more than once (and is then ticked as often).
  void Register(IUpdater& obj);
  // Removes the first occurrence, if any.
  void UnRegister(IUpdater& obj);
  // Ticks every updater, in registration order (see the walk above).
  void UpdateFromMono(float deltaTime);

  // Expires when this service is destroyed: lets an updater that outlives it skip unregistering.
  std::weak_ptr<const void> Life() const { return _life; }

 private:
  std::vector<IUpdater*> _list;
  std::shared_ptr<const int> _life = std::make_shared<const int>(0);
};

class TimeServiceMono : public engine::Behaviour {
 public:
  void Register(IUpdater& obj) { _timeService.Register(obj); }
  void UnRegister(IUpdater& obj) { _timeService.UnRegister(obj); }
  // The service this behaviour ticks, for updaters that register themselves (MissingDetector).
  TimeService& Service() { return _timeService; }

 protected:
  void Update() override;

 private:
  TimeService _timeService;
};

}  // namespace Template::Scripts::TimeServices

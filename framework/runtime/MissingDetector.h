#pragma once
// Notices how long the player was away. Every tick a MissingDetector stamps the local clock's
// current date-time into the savable store under its key; when the gap since the previous stamp is
// more than one second (the app was paused, sent to the background or closed), it tells its
// IMissingHandlers how many seconds the player was missing. After a restart of the app the first
// tick measures the whole time it was closed.
//
//   MissingDetector detector(store, timeServiceMono.Service(), /*saveId=*/7);
//   detector.Register(myHandler);
//
// The detector registers itself with the time service when it is made and stays registered while
// it lives; its destructor unregisters it (when the service still exists), so that the service never
// ticks a detector that is gone. The store must outlive the detector. Handlers are held by address.
//
// Stamps: date-time ticks (DateTime.h) through SavableAPI::SaveLong/GetLong. No stamp stored reads
// as now (no absence). A clock set backwards gives a negative gap, which never fires. A stored value
// that is no date-time at all (outside year 1..9999: a damaged store) reads as now too, and is
// overwritten by this tick's stamp. Every tick writes the stamp, which the store counts as a change.
#include "framework/runtime/DateTime.h"
#include "framework/runtime/TimeService.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Template::Scripts::Savable {
class SavableAPI;
}

namespace Template::Scripts::TimeServices {

class IMissingHandler {
 public:
  virtual ~IMissingHandler() = default;
  // `secondMissing`: the absence in seconds.
  virtual void OnMissing(double secondMissing) = 0;
};

class MissingDetector : public IUpdater {
 public:
  // `clock` gives the current local date-time; DateTime::Now unless a test injects its own.
  MissingDetector(Savable::SavableAPI& savableApi, TimeService& timeService, std::uint16_t saveId,
                  Clock clock = &DateTime::Now);
  ~MissingDetector() override;
  MissingDetector(const MissingDetector&) = delete;
  MissingDetector& operator=(const MissingDetector&) = delete;

  // Appends / removes the first occurrence.
  void Register(IMissingHandler& handler);
  void UnRegister(IMissingHandler& handler);

  // The per-frame check; the frame time is not used.
  void OnUpdate(const float& deltaTime) override;

 private:
  // Tells every handler, in registration order, walking by index as TimeService does.
  void FireMissingEvent(double secondsMissing);

  Savable::SavableAPI& _savableApi;
  std::uint16_t _id;
  std::vector<IMissingHandler*> _list;
  Clock _clock;
  TimeService& _timeService;
  std::weak_ptr<const void> _timeServiceLife;
};

}  // namespace Template::Scripts::TimeServices

#include "framework/runtime/MissingDetector.h"

#include "framework/savable/SavableAPI.h"

#include <algorithm>
#include <cstddef>
#include <utility>

namespace Template::Scripts::TimeServices {

MissingDetector::MissingDetector(Savable::SavableAPI& savableApi, TimeService& timeService, std::uint16_t saveId,
                                 Clock clock)
    : _savableApi(savableApi),
      _id(saveId),
      _clock(clock ? std::move(clock) : Clock(&DateTime::Now)),
      _timeService(timeService),
      _timeServiceLife(timeService.Life()) {
  timeService.Register(*this);
}

MissingDetector::~MissingDetector() {
  if (!_timeServiceLife.expired()) _timeService.UnRegister(*this);
}

void MissingDetector::Register(IMissingHandler& handler) { _list.push_back(&handler); }

void MissingDetector::UnRegister(IMissingHandler& handler) {
  auto it = std::find(_list.begin(), _list.end(), &handler);
  if (it != _list.end()) _list.erase(it);
}

void MissingDetector::OnUpdate(const float& /*deltaTime*/) {
  const DateTime now = _clock();
  DateTime last{_savableApi.GetLong(_id, now.Ticks)};
  if (!DateTime::IsValid(last.Ticks) || !DateTime::IsValid(now.Ticks)) last = now;
  const double secondsMissing = TotalSeconds(now, last);
  if (secondsMissing > 1.0) FireMissingEvent(secondsMissing);
  _savableApi.SaveLong(_id, now.Ticks);
}

void MissingDetector::FireMissingEvent(double secondsMissing) {
  for (std::size_t i = 0; i < _list.size(); ++i) _list[i]->OnMissing(secondsMissing);
}

}  // namespace Template::Scripts::TimeServices

#include "framework/runtime/DailyDetector.h"

#include "framework/savable/SavableAPI.h"
#include "utils/ExtensionMethods/FloatExtensionMethods.h"

namespace Template::Scripts::TimeServices {

DailyDetector::DailyDetector(Savable::SavableAPI& savable, std::uint16_t saveId) : _savable(savable), _saveId(saveId) {}

int DailyDetector::GetCurrentDay(DateTime now) {
  DateTime last{_savable.GetLong(_saveId, now.Ticks)};
  if (!DateTime::IsValid(last.Ticks) || !DateTime::IsValid(now.Ticks)) last = now;
  const float days = static_cast<float>(TotalDays(now, last));
  return PellarUtils::ExtensionMethods::FloatExtensionMethods::RoundToInt(days);
}

void DailyDetector::SetCurrentDay(DateTime now) { _savable.SaveLong(_saveId, now.Ticks); }

}  // namespace Template::Scripts::TimeServices

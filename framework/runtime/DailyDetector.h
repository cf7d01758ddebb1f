#pragma once
// Keeps a day stamp in the savable store and answers how many days have passed since it.
//
// GetCurrentDay(now) is the time since the stamp in days, narrowed to a 32-bit float and rounded to
// the nearest integer, an exact half going to the even one (36 h → 2, 12 h → 0, 60 h → 2). It only
// reads: with no stamp stored it stores `now` as the store's read default and answers 0, and a
// clock set backwards gives a negative count. A stored value that is no date-time at all (outside
// year 1..9999: a damaged store) also reads as `now`. SetCurrentDay(now) writes the stamp. The store
// must outlive the detector.
#include "framework/runtime/DateTime.h"

#include <cstdint>

namespace Template::Scripts::Savable {
class SavableAPI;
}

namespace Template::Scripts::TimeServices {

class DailyDetector {
 public:
  DailyDetector(Savable::SavableAPI& savable, std::uint16_t saveId);

  // Whole days since the stored stamp; `now` is a local date-time.
  int GetCurrentDay(DateTime now);
  void SetCurrentDay(DateTime now);

 private:
  Savable::SavableAPI& _savable;
  std::uint16_t _saveId;
};

}  // namespace Template::Scripts::TimeServices

#pragma once
// The provider for the progression analytics SDK: level start, complete, fail and restart as
// progression events (statuses Start, Complete, Fail and Undefined) carrying the level number
// formatted "0000"; custom events as design events. The SDK is initialised once per process, by
// the first provider made (every scene's handler makes one).
#include "framework/analytics/IAnalytics.h"

namespace Template::Scripts::Analytics {

class ProgressionAnalyticsProvider final : public IAnalytics {
 public:
  ProgressionAnalyticsProvider();

  void CustomEvent(const std::string& id) override;
  void LevelStart(int index) override;
  void LevelFinish(int index) override;
  void FailLevel(int level) override;
  void Restart(int level) override;

  // The level number in the integer format "0000": at least four digits, zero-padded, no
  // separators (7 → "0007", 12345 → "12345", −7 → "-0007").
  static std::string LevelString(int level);

  // Forgets the process-wide initialisation (tests that simulate a new process).
  static void ResetForTests() { _wasInit = false; }

 private:
  static bool _wasInit;
};

}  // namespace Template::Scripts::Analytics

#pragma once
// The provider for the social SDK's app events. Each level report logs two app events with the
// parameter "level": "fb_mobile_spent_credits" (value to sum 1) and then "level_start",
// "level_finish", "level_fail" or "level_restart" (value to sum the level); a custom event logs
// "fb_mobile_spent_credits" with the parameter "param". Complete, but not listed by the game's
// AnalyticsHandler, so in this game it sends nothing.
#include "framework/analytics/IAnalytics.h"

namespace Template::Scripts::Analytics {

class NorvelStudioProviderV2 final : public IAnalytics {
 public:
  NorvelStudioProviderV2();

  void CustomEvent(const std::string& id) override;
  void LevelStart(int level) override;
  void LevelFinish(int level) override;
  void FailLevel(int level) override;
  void Restart(int level) override;

 private:
  void LogLevelImp(const char* type, int level);
  void ShowAd() {}
};

}  // namespace Template::Scripts::Analytics

#pragma once
// The scene's one entry point for level reports: forwards each to every provider of its list, in
// list order. The list holds one ProgressionAnalyticsProvider, made when the handler is created
// (every scene with a system container makes one). A plain behaviour on the system container,
// injected into the level flow through In fields.
//
// A fail report is forwarded only once until a start, finish or restart report clears the flag, so
// a level that reports its failure twice sends one fail event. Custom events are dropped here.
#include "engine/core/Behaviour.h"
#include "framework/analytics/IAnalytics.h"

#include <memory>
#include <string>
#include <vector>

namespace Template::Scripts::Analytics {

class AnalyticsHandler : public engine::Behaviour {
 public:
  AnalyticsHandler();
  ~AnalyticsHandler() override;

  void LevelStart(int index);
  void LevelFinish(int index);
  void LevelFail(int index);
  void Restart(int index);
  void CustomEvent(const std::string& id);

  // For tests: replaces the provider list.
  void SetProvidersForTests(std::vector<std::unique_ptr<IAnalytics>> providers) { _providers = std::move(providers); }

 private:
  std::vector<std::unique_ptr<IAnalytics>> _providers;
  bool _wasSentFail = false;
};

}  // namespace Template::Scripts::Analytics

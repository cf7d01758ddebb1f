#include "framework/analytics/AnalyticsHandler.h"

#include "framework/analytics/ProgressionAnalyticsProvider.h"

namespace Template::Scripts::Analytics {

AnalyticsHandler::AnalyticsHandler() { _providers.push_back(std::make_unique<ProgressionAnalyticsProvider>()); }

AnalyticsHandler::~AnalyticsHandler() = default;

void AnalyticsHandler::LevelStart(int index) {
  for (auto& p : _providers) p->LevelStart(index);
  _wasSentFail = false;
}

void AnalyticsHandler::LevelFinish(int index) {
  for (auto& p : _providers) p->LevelFinish(index);
  _wasSentFail = false;
}

void AnalyticsHandler::LevelFail(int index) {
  if (!_wasSentFail)
    for (auto& p : _providers) p->FailLevel(index);
  _wasSentFail = true;
}

void AnalyticsHandler::Restart(int index) {
  for (auto& p : _providers) p->Restart(index);
  _wasSentFail = false;
}

void AnalyticsHandler::CustomEvent(const std::string&) {}

}  // namespace Template::Scripts::Analytics

#include "framework/analytics/ProgressionAnalyticsProvider.h"

#include <fmt/format.h>

#include "engine/platform/Sdks.h"

namespace Template::Scripts::Analytics {

using engine::platform::ProgressionAnalyticsSdk;
using engine::platform::ProgressionStatus;

bool ProgressionAnalyticsProvider::_wasInit = false;

ProgressionAnalyticsProvider::ProgressionAnalyticsProvider() {
  if (_wasInit) return;
  _wasInit = true;
  ProgressionAnalyticsSdk::Initialize();
}

std::string ProgressionAnalyticsProvider::LevelString(int level) {
  if (level < 0) return fmt::format("-{:04d}", -static_cast<long long>(level));
  return fmt::format("{:04d}", level);
}

void ProgressionAnalyticsProvider::CustomEvent(const std::string& id) { ProgressionAnalyticsSdk::NewDesignEvent(id); }

void ProgressionAnalyticsProvider::LevelStart(int index) {
  ProgressionAnalyticsSdk::NewProgressionEvent(ProgressionStatus::Start, LevelString(index));
}

void ProgressionAnalyticsProvider::LevelFinish(int index) {
  ProgressionAnalyticsSdk::NewProgressionEvent(ProgressionStatus::Complete, LevelString(index));
}

void ProgressionAnalyticsProvider::FailLevel(int level) {
  ProgressionAnalyticsSdk::NewProgressionEvent(ProgressionStatus::Fail, LevelString(level));
}

void ProgressionAnalyticsProvider::Restart(int level) {
  ProgressionAnalyticsSdk::NewProgressionEvent(ProgressionStatus::Undefined, LevelString(level));
}

}  // namespace Template::Scripts::Analytics

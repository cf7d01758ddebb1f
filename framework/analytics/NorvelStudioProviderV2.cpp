#include "framework/analytics/NorvelStudioProviderV2.h"

#include <nlohmann/json.hpp>

#include "engine/platform/Sdks.h"

namespace Template::Scripts::Analytics {

using engine::platform::SocialSdk;

namespace {
constexpr const char* kSpentCredits = "fb_mobile_spent_credits";
}

NorvelStudioProviderV2::NorvelStudioProviderV2() {
  if (!SocialSdk::IsInitialized()) SocialSdk::Init();
}

void NorvelStudioProviderV2::LevelStart(int level) { LogLevelImp("level_start", level); }
void NorvelStudioProviderV2::LevelFinish(int level) { LogLevelImp("level_finish", level); }
void NorvelStudioProviderV2::FailLevel(int level) { LogLevelImp("level_fail", level); }
void NorvelStudioProviderV2::Restart(int level) { LogLevelImp("level_restart", level); }

void NorvelStudioProviderV2::LogLevelImp(const char* type, int level) {
  const nlohmann::json parameters = {{"level", level}};
  SocialSdk::LogAppEvent(kSpentCredits, 1.0f, parameters);
  SocialSdk::LogAppEvent(type, static_cast<float>(level), parameters);
}

void NorvelStudioProviderV2::CustomEvent(const std::string& id) {
  SocialSdk::LogAppEvent(kSpentCredits, 1.0f, nlohmann::json{{"param", id}});
}

}  // namespace Template::Scripts::Analytics

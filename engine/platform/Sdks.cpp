#include "engine/platform/Sdks.h"

#include <atomic>
#include <nlohmann/json.hpp>

#include "engine/platform/SdkLog.h"

namespace engine::platform {

namespace {

std::atomic<bool> progressionInit{false};
std::atomic<bool> socialInit{false};
std::atomic<bool> attributionStarted{false};

const char* StatusName(ProgressionStatus s) {
  switch (s) {
    case ProgressionStatus::Start: return "Start";
    case ProgressionStatus::Complete: return "Complete";
    case ProgressionStatus::Fail: return "Fail";
    case ProgressionStatus::Undefined: break;
  }
  return "Undefined";
}

const char* LogLevelName(AttributionLogLevel l) {
  switch (l) {
    case AttributionLogLevel::Verbose: return "verbose";
    case AttributionLogLevel::Debug: return "debug";
    case AttributionLogLevel::Info: return "info";
    case AttributionLogLevel::Warn: return "warn";
    case AttributionLogLevel::Error: return "error";
    case AttributionLogLevel::Assert: return "assert";
    case AttributionLogLevel::Suppress: break;
  }
  return "suppress";
}

nlohmann::json Call(const char* sdk, const char* call) { return {{"sdk", sdk}, {"call", call}}; }

}  // namespace

void ProgressionAnalyticsSdk::Initialize() {
  progressionInit = true;
  RecordSdkCall(Call("progression", "init"));
}

bool ProgressionAnalyticsSdk::initialized() { return progressionInit; }

void ProgressionAnalyticsSdk::NewDesignEvent(const std::string& eventId) {
  auto c = Call("progression", "designEvent");
  c["eventId"] = eventId;
  RecordSdkCall(c);
}

void ProgressionAnalyticsSdk::NewProgressionEvent(ProgressionStatus status, const std::string& progression) {
  auto c = Call("progression", "progressionEvent");
  c["status"] = StatusName(status);
  c["progression"] = progression;
  RecordSdkCall(c);
}

bool SocialSdk::IsInitialized() { return socialInit; }

void SocialSdk::Init() {
  socialInit = true;
  RecordSdkCall(Call("social", "init"));
}

void SocialSdk::ActivateApp() { RecordSdkCall(Call("social", "activateApp")); }

void SocialSdk::LogAppEvent(const std::string& name, std::optional<float> valueToSum, const nlohmann::json& parameters) {
  auto c = Call("social", "logAppEvent");
  c["name"] = name;
  if (valueToSum) c["valueToSum"] = *valueToSum;
  c["parameters"] = parameters.is_object() ? parameters : nlohmann::json::object();
  RecordSdkCall(c);
}

void AttributionSdk::start(const AttributionConfig& config) {
  attributionStarted = true;
  auto c = Call("attribution", "start");
  c["appToken"] = MaskSecret(config.appToken);
  c["environment"] = config.environment == AttributionEnvironment::Production ? "production" : "sandbox";
  c["logLevel"] = LogLevelName(config.logLevel);
  c["allowSuppressLogLevel"] = config.allowSuppressLogLevel;
  c["sendInBackground"] = config.sendInBackground;
  RecordSdkCall(c);
}

bool AttributionSdk::started() { return attributionStarted; }

std::string MaskSecret(const std::string& secret) {
  constexpr std::size_t kShown = 4;
  if (secret.size() <= kShown) return std::string(secret.size(), '*');
  return secret.substr(0, kShown) + std::string(secret.size() - kShown, '*');
}

void ResetSdksForTests() {
  progressionInit = false;
  socialInit = false;
  attributionStarted = false;
}

}  // namespace engine::platform

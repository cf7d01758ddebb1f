#pragma once
// Stand-ins for the SDKs the game starts and reports to: the progression analytics SDK, the social
// SDK and the attribution SDK. They reach no network; each call is recorded as one line of
// analytics.jsonl (SdkLog.h) with the values it was given:
//   {"sdk":"progression","call":"init"}
//   {"sdk":"progression","call":"progressionEvent","status":"Start","progression":"0001"}
//   {"sdk":"progression","call":"designEvent","eventId":"shop_open"}
//   {"sdk":"social","call":"init"}   {"sdk":"social","call":"activateApp"}
//   {"sdk":"social","call":"logAppEvent","name":"level_start","valueToSum":1.0,"parameters":{"level":1}}
//   {"sdk":"attribution","call":"start","appToken":"abcd********","environment":"production",
//    "logLevel":"info","allowSuppressLogLevel":true,"sendInBackground":true}
// The attribution app token is a secret of the build: it is never written or logged whole, only
// its first four characters followed by one '*' for each character withheld (a secret of four
// characters or fewer is all '*').
//
// Process-wide state (each SDK's "initialised" flag) lives as long as the process, like the real
// SDKs'; ResetForTests() forgets it.
#include "engine/core/Behaviour.h"

#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace engine::platform {

enum class ProgressionStatus { Undefined, Start, Complete, Fail };

struct ProgressionAnalyticsSdk {
  static void Initialize();
  static bool initialized();
  static void NewDesignEvent(const std::string& eventId);
  static void NewProgressionEvent(ProgressionStatus status, const std::string& progression);
};

struct SocialSdk {
  static bool IsInitialized();
  // Initialise with no callbacks.
  static void Init();
  static void ActivateApp();
  // `parameters`: a JSON object of string keys to values.
  static void LogAppEvent(const std::string& name, std::optional<float> valueToSum, const nlohmann::json& parameters);
};

enum class AttributionEnvironment { Sandbox, Production };
enum class AttributionLogLevel { Verbose, Debug, Info, Warn, Error, Assert, Suppress };

struct AttributionConfig {
  AttributionConfig(std::string appToken, AttributionEnvironment environment, bool allowSuppressLogLevel)
      : appToken(std::move(appToken)), environment(environment), allowSuppressLogLevel(allowSuppressLogLevel) {}
  void setLogLevel(AttributionLogLevel level) { logLevel = level; }
  void setSendInBackground(bool send) { sendInBackground = send; }

  std::string appToken;
  AttributionEnvironment environment;
  bool allowSuppressLogLevel;
  AttributionLogLevel logLevel = AttributionLogLevel::Info;
  bool sendInBackground = false;
};

// The attribution SDK's own behaviour, put on a scene object of its own before the SDK starts.
class AttributionSdk : public Behaviour {
 public:
  static void start(const AttributionConfig& config);
  static bool started();
};

// The first four characters of a secret, then one '*' per character withheld; all '*' up to four.
std::string MaskSecret(const std::string& secret);

// Forgets every SDK's process-wide state.
void ResetSdksForTests();

}  // namespace engine::platform

#include "engine/platform/SdkLog.h"

#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>

#include "engine/core/Log.h"
#include "engine/platform/DataDir.h"

namespace engine::platform {

namespace {

struct SdkLogState {
  std::mutex mutex;
  std::set<std::filesystem::path> reportedFailures;
};

SdkLogState& sdkLogState() {
  static SdkLogState s;
  return s;
}

}  // namespace

std::filesystem::path SdkLogPath() { return DataDir() / "analytics.jsonl"; }

void RecordSdkCall(const nlohmann::json& call) {
  // Invalid UTF-8 in a string is replaced rather than thrown: a bad event id still leaves its line.
  const std::string line = call.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  log::info("sdk: {}", line);
  auto& s = sdkLogState();
  const std::filesystem::path path = SdkLogPath();
  std::lock_guard lock(s.mutex);
  std::ofstream out(path, std::ios::app | std::ios::binary);
  if (out) out << line << '\n';
  if (out) out.flush();
  if (!out && s.reportedFailures.insert(path).second)
    log::error("sdk: cannot append to {}: the SDK calls are not recorded there", path.string());
}

}  // namespace engine::platform

#pragma once
// The record of the SDK stand-ins (progression analytics, social, attribution, ads): each call they
// receive is one JSON object on one line of DataDir()/analytics.jsonl, appended and flushed at
// once, and the same line is logged at info level as "sdk: <line>". Tests and bots read the file
// to see what the game reported; nothing ever reads it back into the game.
//
// A line that cannot be written is logged at error level once per path; the game goes on.
#include <filesystem>

#include <nlohmann/json_fwd.hpp>

namespace engine::platform {

// DataDir()/analytics.jsonl.
std::filesystem::path SdkLogPath();

// Appends `call` (a JSON object) as one line. Thread-safe.
void RecordSdkCall(const nlohmann::json& call);

}  // namespace engine::platform

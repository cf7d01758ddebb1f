#pragma once
// The version both tools print for --version.
namespace engine {

inline constexpr const char* kVersion = "0.1.0";

}  // namespace engine

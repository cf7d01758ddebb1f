#pragma once
// The text of the preferences file: one JSON object of int, float and string values (see
// PlayerPrefs.h), read into the store's in-memory form. Apart from the store so that it can be
// fuzzed on its own.
#include <nlohmann/json.hpp>

#include <cstddef>
#include <string>
#include <string_view>

namespace engine::platform {

// Larger files are not read (a preferences file holds a few settings, not megabytes).
inline constexpr std::size_t kMaxPrefsFileBytes = 16u << 20;

// The values of a store file's text, as the store keeps them. Never throws: an unusable text
// (malformed JSON, not an object) gives an empty object and sets `problem`; a value of another
// kind or a number out of range drops that key only and names it in `problem`.
nlohmann::json ParsePrefsText(std::string_view text, std::string& problem);

// A float as the double nearest to its shortest decimal form, so that the file reads "0.1" rather
// than "0.10000000149011612" and still parses back to the same float.
nlohmann::json PrefsFloatValue(float f);

}  // namespace engine::platform

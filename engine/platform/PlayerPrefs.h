#pragma once
// Stored preferences: one process-wide key → value store kept in a JSON file.
//
// The store opens lazily at DataDir()/prefs.json, or at the file given to Open (which then stays in
// use until Close, whatever the data directory does). A change of the data directory makes a lazily
// opened store reopen from the new place on its next access.
//
// File: one JSON object. Ints are JSON integers, floats JSON numbers with a fraction or exponent
// (1.0, never 1), strings JSON strings. A key holds one type; reading it as another gives the default,
// and a warning names the key (a damaged or hand-edited file: 3.0 or "abc" where an int belongs).
// Such warnings come once per key, until the key is written again or the store reopens, since
// games read their preferences every frame.
//
// Every change is on disk when the call returns: the whole object is written to a temporary file in
// the same directory, flushed and fsync'ed, renamed over the store file and the directory fsync'ed,
// so a crash leaves the old or the new file, never a half-written one. Leftover temporary files of a
// killed process are never read, and are removed when the store opens (see WriterTempFiles.h). A failed write is logged at error level; the in-memory value stays
// and the next change writes everything again. Setting a key to the value it already holds writes
// nothing (a game may set a preference every frame).
//
// A store file that cannot be read or is corrupt (bad JSON, not an object, a value of another kind
// than int, float or string) is reported once at warning level and treated as empty; before the first
// write that would replace it, it is kept as prefs.json.corrupt (or .corrupt.1, .2 … when that exists).
//
// Non-finite floats cannot be stored in JSON: SetFloat refuses them with a warning and keeps the old
// value. All calls are thread-safe.
#include <filesystem>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace engine {

class PlayerPrefs {
 public:
  static int GetInt(const std::string& key, int defaultValue = 0);
  // GetInt kept within min … max: a stored int outside reads as the nearest end, with a warning
  // naming the key (once, as above); a value of another type reads as defaultValue.
  static int GetIntInRange(const std::string& key, int defaultValue, int min, int max);
  static void SetInt(const std::string& key, int value);
  static float GetFloat(const std::string& key, float defaultValue = 0.0f);
  static void SetFloat(const std::string& key, float value);
  static std::string GetString(const std::string& key, const std::string& defaultValue = "");
  static void SetString(const std::string& key, const std::string& value);
  static bool HasKey(const std::string& key);
  static void DeleteKey(const std::string& key);
  static void DeleteAll();
  // Nothing to do: every change is already on disk.
  static void Save();
  // Every key → value, for the scene dump.
  static nlohmann::json ToJson();

  // Uses `file` as the store (for tests and tools); reads it now.
  static void Open(const std::filesystem::path& file);
  // Forgets the open store; the next access opens DataDir()/prefs.json.
  static void Close();
};

}  // namespace engine

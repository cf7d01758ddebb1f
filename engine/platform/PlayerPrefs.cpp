#include "engine/platform/PlayerPrefs.h"

#include "engine/core/WriteFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <mutex>
#include <set>
#include <string>
#include <system_error>
#include <type_traits>
#include <vector>

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/core/ReadFile.h"
#include "engine/platform/DataDir.h"
#include "engine/platform/PrefsFile.h"
#include "engine/platform/WriterTempFiles.h"

namespace engine {

namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

struct Store {
  std::mutex mutex;
  bool open = false;
  bool pinned = false;            // opened with Open(): stays put when the data dir changes
  std::uint64_t generation = 0;   // the data dir generation a lazily opened store belongs to
  fs::path file;
  json values = json::object();
  bool keepCorrupt = false;       // the file on disk is corrupt: move it aside before replacing it
  bool diskStale = false;         // the last write failed, so the file lags behind memory
  std::set<std::string> reported; // keys whose value was reported as unreadable since last written
};

// Never destroyed, so preferences stay usable from other objects' destructors at exit.
Store& store() {
  static Store* s = new Store;
  return *s;
}

std::string errnoText(int e) { return std::system_category().message(e); }

bool validUtf8(const std::string& s) {
  try {
    (void)json(s).dump();
    return true;
  } catch (const json::type_error&) {
    return false;
  }
}

// Reads the store file: a regular file of at most kMaxPrefsFileBytes. A missing file is an empty
// store; anything unusable sets `problem`.
json readStore(const fs::path& file, std::string& problem) {
  ReadFileResult read = ReadRegularFile(file, platform::kMaxPrefsFileBytes);
  if (read.status == ReadFileResult::Status::Missing) return json::object();
  if (!read.ok()) {
    problem = read.error;
    return json::object();
  }
  return platform::ParsePrefsText(read.text, problem);
}

// The first backup name not taken yet: file.corrupt, file.corrupt.1, …
fs::path corruptName(const fs::path& file) {
  fs::path name = file.string() + ".corrupt";
  std::error_code ec;
  for (int i = 1; fs::exists(fs::symlink_status(name, ec)) && i < 1000; ++i)
    name = file.string() + ".corrupt." + std::to_string(i);
  return name;
}

// Replaces the store file with the current values through an AtomicFile (temporary file, fsync,
// rename, fsync of the directory). False (after logging the reason) when it could not be replaced.
bool writeStore(Store& s) {
  const fs::path& file = s.file;
  fs::path dir = file.parent_path();
  if (dir.empty()) dir = ".";
  std::error_code ec;
  fs::create_directories(dir, ec);

  const std::string text = s.values.dump(2) + "\n";
  AtomicFile out;
  std::string why;
  if (!out.Open(file, why)) {
    log::error("prefs: cannot write {}: {}", file.string(), why);
    return false;
  }
  out.Write(text);
  if (s.keepCorrupt) {
    fs::path backup = corruptName(file);
    if (::rename(file.c_str(), backup.c_str()) == 0)
      log::warning("prefs: kept the corrupt {} as {}", file.string(), backup.string());
    else if (errno != ENOENT) {
      log::error("prefs: cannot write {}: cannot keep the corrupt file aside: {}", file.string(), errnoText(errno));
      return false;
    }
    s.keepCorrupt = false;
  }
  if (!out.Commit(why)) {
    log::error("prefs: cannot write {}: {}", file.string(), why);
    return false;
  }
  return true;
}

void load(Store& s, const fs::path& file, bool pinned) {
  platform::RemoveStaleWriterTempFiles(file);
  std::string problem;
  s.values = readStore(file, problem);
  s.file = file;
  s.pinned = pinned;
  s.open = true;
  s.diskStale = false;
  s.reported.clear();
  s.keepCorrupt = !problem.empty();
  if (s.keepCorrupt)
    log::warning("prefs: {} is unreadable or corrupt ({}); {}", file.string(), problem,
                 s.values.empty() ? "starting with no preferences" : "its other keys are kept");
}

// Opens the store when it is closed or the data dir it came from has changed. Caller holds the mutex.
void ensureOpen(Store& s) {
  auto gen = platform::DataDirGeneration();
  if (s.open && (s.pinned || s.generation == gen)) return;
  load(s, platform::DataDir() / "prefs.json", false);
  s.generation = gen;
}

void commit(Store& s) { s.diskStale = !writeStore(s); }

void set(const std::string& key, json value) {
  if (!validUtf8(key)) {
    log::warning("prefs: a key that is not valid UTF-8 is not stored");
    return;
  }
  auto& s = store();
  std::lock_guard lock(s.mutex);
  ensureOpen(s);
  auto it = s.values.find(key);
  if (it != s.values.end() && it->type() == value.type() && *it == value && !s.diskStale) return;
  s.reported.erase(key);
  s.values[key] = std::move(value);
  commit(s);
}

// Runs `read` on the stored value of `key`, or returns `fallback` when there is none.
template <typename T, typename Read>
T get(const std::string& key, const T& fallback, Read read) {
  auto& s = store();
  std::lock_guard lock(s.mutex);
  ensureOpen(s);
  auto it = s.values.find(key);
  if (it == s.values.end()) return fallback;
  return read(*it, fallback);
}

const char* kindOf(const json& v) {
  if (v.is_number_integer()) return "an int";
  if (v.is_number_float()) return "a float";
  if (v.is_string()) return "a string";
  return "a value of another kind";
}

// A stored value as a warning shows it: its JSON text, cut short.
std::string shown(const json& v) {
  std::string text = v.dump(-1, ' ', false, json::error_handler_t::replace);
  constexpr std::size_t kMax = 40;
  if (text.size() > kMax) {
    text.resize(kMax - 3);
    text += "...";
  }
  return text;
}

// Warns about a stored value that reads as something else, once per key until the key is written
// again or the store reopens (getters run every frame). Caller holds the mutex.
void reportOnce(Store& s, const std::string& key, const std::string& what) {
  if (s.reported.insert(key).second) log::warning("prefs: \"{}\" {}", key, what);
}

// Reads `key` as the type that `is` accepts and `as` converts; a value of another type reads as
// `fallback` and is reported.
template <typename T, typename Is, typename As>
T getTyped(const std::string& key, const T& fallback, const char* wanted, Is is, As as) {
  auto& s = store();
  std::lock_guard lock(s.mutex);
  ensureOpen(s);
  auto it = s.values.find(key);
  if (it == s.values.end()) return fallback;
  if (is(*it)) return as(*it);
  const json shownFallback = [&] {
    if constexpr (std::is_same_v<T, float>)
      return platform::PrefsFloatValue(fallback);
    else
      return json(fallback);
  }();
  reportOnce(s, key, fmt::format("holds {} ({}), not {}; it reads as {}", kindOf(*it), shown(*it), wanted,
                                 shown(shownFallback)));
  return fallback;
}

}  // namespace

int PlayerPrefs::GetInt(const std::string& key, int defaultValue) {
  return getTyped(
      key, defaultValue, "an int", [](const json& v) { return v.is_number_integer(); },
      [](const json& v) { return v.get<int>(); });
}

int PlayerPrefs::GetIntInRange(const std::string& key, int defaultValue, int min, int max) {
  max = std::max(min, max);
  const int value = GetInt(key, defaultValue);
  const int kept = std::clamp(value, min, max);
  if (kept != value) {
    auto& s = store();
    std::lock_guard lock(s.mutex);
    reportOnce(s, key, fmt::format("{} is outside {}\u2026{}; it reads as {}", value, min, max, kept));
  }
  return kept;
}

void PlayerPrefs::SetInt(const std::string& key, int value) { set(key, json(value)); }

float PlayerPrefs::GetFloat(const std::string& key, float defaultValue) {
  return getTyped(
      key, defaultValue, "a float", [](const json& v) { return v.is_number_float(); },
      [](const json& v) { return static_cast<float>(v.get<double>()); });
}

void PlayerPrefs::SetFloat(const std::string& key, float value) {
  if (!std::isfinite(value)) {
    log::warning("prefs: SetFloat('{}', {}) refused: only finite numbers can be stored", key, value);
    return;
  }
  set(key, platform::PrefsFloatValue(value));
}

std::string PlayerPrefs::GetString(const std::string& key, const std::string& defaultValue) {
  return getTyped(
      key, defaultValue, "a string", [](const json& v) { return v.is_string(); },
      [](const json& v) { return v.get<std::string>(); });
}

void PlayerPrefs::SetString(const std::string& key, const std::string& value) {
  if (!validUtf8(value)) {
    log::warning("prefs: SetString('{}') refused: the value is not valid UTF-8", key);
    return;
  }
  set(key, json(value));
}

bool PlayerPrefs::HasKey(const std::string& key) {
  return get(key, false, [](const json&, bool) { return true; });
}

void PlayerPrefs::DeleteKey(const std::string& key) {
  auto& s = store();
  std::lock_guard lock(s.mutex);
  ensureOpen(s);
  s.reported.erase(key);
  if (s.values.erase(key) > 0 || s.diskStale) commit(s);
}

void PlayerPrefs::DeleteAll() {
  auto& s = store();
  std::lock_guard lock(s.mutex);
  ensureOpen(s);
  s.reported.clear();
  if (s.values.empty() && !s.diskStale) return;
  s.values = json::object();
  commit(s);
}

void PlayerPrefs::Save() {}

nlohmann::json PlayerPrefs::ToJson() {
  auto& s = store();
  std::lock_guard lock(s.mutex);
  ensureOpen(s);
  return s.values;
}

void PlayerPrefs::Open(const std::filesystem::path& file) {
  std::error_code ec;
  auto abs = fs::absolute(file, ec);
  auto& s = store();
  std::lock_guard lock(s.mutex);
  load(s, ec ? file : abs, true);
}

void PlayerPrefs::Close() {
  auto& s = store();
  std::lock_guard lock(s.mutex);
  s.open = false;
  s.pinned = false;
  s.values = json::object();
  s.keepCorrupt = false;
  s.diskStale = false;
  s.reported.clear();
}

}  // namespace engine

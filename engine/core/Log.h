#pragma once
// Engine logging: "[info] …", "[warning] …", "[error] …" on stderr, plus a capture sink for tests.
#include <fmt/format.h>

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace engine::log {

enum class Level { Debug, Info, Warning, Error, Off };

void write(Level level, std::string_view message);
void setLevel(Level level);
Level level();
// Parses "debug", "info", "warning", "error", "off"; false when the name is unknown.
bool parseLevel(std::string_view name, Level& out);

template <typename... Args>
void debug(fmt::format_string<Args...> f, Args&&... args) { write(Level::Debug, fmt::format(f, std::forward<Args>(args)...)); }
template <typename... Args>
void info(fmt::format_string<Args...> f, Args&&... args) { write(Level::Info, fmt::format(f, std::forward<Args>(args)...)); }
template <typename... Args>
void warning(fmt::format_string<Args...> f, Args&&... args) { write(Level::Warning, fmt::format(f, std::forward<Args>(args)...)); }
template <typename... Args>
void error(fmt::format_string<Args...> f, Args&&... args) { write(Level::Error, fmt::format(f, std::forward<Args>(args)...)); }

struct Entry {
  Level level;
  std::string text;
};

// While alive, records every message written at any level (thread-safe). Messages still go to stderr.
class Capture {
 public:
  Capture();
  ~Capture();
  Capture(const Capture&) = delete;
  Capture& operator=(const Capture&) = delete;

  std::vector<Entry> entries() const;
  // Number of messages at `level` whose text contains `part`.
  int count(Level level, std::string_view part = {}) const;
  void clear();

  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace engine::log

namespace engine {
// The script-facing logging calls.
struct Debug {
  static void Log(std::string_view m) { log::write(log::Level::Info, m); }
  static void LogWarning(std::string_view m) { log::write(log::Level::Warning, m); }
  static void LogError(std::string_view m) { log::write(log::Level::Error, m); }
};
}  // namespace engine

#include "engine/core/Log.h"

#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>

#include <algorithm>

namespace engine::log {

struct Capture::State {
  mutable std::mutex mutex;
  std::vector<Entry> entries;
};

namespace {

struct Registry {
  std::mutex mutex;
  std::vector<std::weak_ptr<Capture::State>> captures;
  std::shared_ptr<spdlog::logger> logger;
  Level level = Level::Info;

  Registry() {
    auto sink = std::make_shared<spdlog::sinks::stderr_sink_mt>();
    logger = std::make_shared<spdlog::logger>("engine", sink);
    logger->set_pattern("[%l] %v");
    logger->set_level(spdlog::level::trace);
  }
};

Registry& registry() {
  static Registry r;
  return r;
}

spdlog::level::level_enum toSpd(Level l) {
  switch (l) {
    case Level::Debug: return spdlog::level::debug;
    case Level::Info: return spdlog::level::info;
    case Level::Warning: return spdlog::level::warn;
    case Level::Error: return spdlog::level::err;
    case Level::Off: return spdlog::level::off;
  }
  return spdlog::level::info;
}

}  // namespace

void write(Level lvl, std::string_view message) {
  auto& r = registry();
  std::vector<std::shared_ptr<Capture::State>> sinks;
  Level threshold;
  {
    std::lock_guard lock(r.mutex);
    threshold = r.level;
    for (auto& w : r.captures)
      if (auto s = w.lock()) sinks.push_back(std::move(s));
  }
  for (auto& s : sinks) {
    std::lock_guard lock(s->mutex);
    s->entries.push_back({lvl, std::string(message)});
  }
  if (lvl >= threshold && lvl != Level::Off) r.logger->log(toSpd(lvl), message);
}

void setLevel(Level l) {
  std::lock_guard lock(registry().mutex);
  registry().level = l;
}

Level level() {
  std::lock_guard lock(registry().mutex);
  return registry().level;
}

bool parseLevel(std::string_view name, Level& out) {
  static const std::pair<std::string_view, Level> names[] = {
      {"debug", Level::Debug}, {"info", Level::Info}, {"warning", Level::Warning},
      {"error", Level::Error}, {"off", Level::Off}};
  for (auto& [n, l] : names)
    if (n == name) {
      out = l;
      return true;
    }
  return false;
}

Capture::Capture() : state_(std::make_shared<State>()) {
  std::lock_guard lock(registry().mutex);
  registry().captures.push_back(state_);
}

Capture::~Capture() {
  std::lock_guard lock(registry().mutex);
  auto& c = registry().captures;
  c.erase(std::remove_if(c.begin(), c.end(),
                         [&](auto& w) { auto s = w.lock(); return !s || s == state_; }),
          c.end());
}

std::vector<Entry> Capture::entries() const {
  std::lock_guard lock(state_->mutex);
  return state_->entries;
}

int Capture::count(Level lvl, std::string_view part) const {
  std::lock_guard lock(state_->mutex);
  return static_cast<int>(std::count_if(state_->entries.begin(), state_->entries.end(), [&](const Entry& e) {
    return e.level == lvl && e.text.find(part) != std::string::npos;
  }));
}

void Capture::clear() {
  std::lock_guard lock(state_->mutex);
  state_->entries.clear();
}

}  // namespace engine::log

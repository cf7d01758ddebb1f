#pragma once
// Shared pieces of the routine tests: a scheduler on a hand-driven clock, a log, and a local whose
// destructor shows when a routine's frame is destroyed.
#include "engine/routine/Routine.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace engine::routine_test {

using Log = std::vector<std::string>;

struct Noisy {
  Noisy(Log* log, std::string name) : log_(log), name_(std::move(name)) {}
  ~Noisy() { log_->push_back("~" + name_); }
  Noisy(const Noisy&) = delete;
  Noisy& operator=(const Noisy&) = delete;
  Log* log_;
  std::string name_;
};

struct Error {
  const void* owner;
  std::string what;
};

class SchedulerTest : public ::testing::Test {
 protected:
  SchedulerTest() {
    scheduler.SetErrorHandler([this](const void* owner, const std::string& what) { errors.push_back({owner, what}); });
  }

  // One frame: unscaled time moves by dt, game time by dt * scale, then the routine pass runs.
  void Frame(double dt = 0.1, double scale = 1.0) {
    ++clock.frame;
    clock.unscaledTime += dt;
    clock.time += dt * scale;
    scheduler.Resume();
  }
  void Frames(int n, double dt = 0.1, double scale = 1.0) {
    for (int i = 0; i < n; ++i) Frame(dt, scale);
  }
  RoutineHandle Start(Routine routine, const void* owner = nullptr) { return scheduler.Start(std::move(routine), owner); }

  // Declared before the scheduler: its destructor still writes to them.
  Log log;
  std::vector<Error> errors;
  RoutineClock clock;
  Scheduler scheduler{&clock};
};

}  // namespace engine::routine_test

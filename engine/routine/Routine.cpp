#include "engine/routine/Routine.h"

#include <atomic>
#include <cstdio>
#include <exception>
#include <stdexcept>
#include <utility>

namespace engine {
namespace detail {

// Float frame steps and float wait lengths rarely add up exactly; this much early still counts as due.
constexpr double kDueSlack = 1e-5;

namespace {

void Retain(RoutineState* s) noexcept {
  if (s) ++s->refs;
}

void Release(RoutineState* s) noexcept {
  if (s && --s->refs == 0) delete s;
}

void AppendWaiter(RoutineState* target, RoutineState* waiter) {
  RoutineState** link = &target->firstWaiter;
  while (*link) link = &(*link)->nextWaiter;
  *link = waiter;
  waiter->nextWaiter = nullptr;
}

void RemoveWaiter(RoutineState* target, RoutineState* waiter) {
  for (RoutineState** link = &target->firstWaiter; *link; link = &(*link)->nextWaiter) {
    if (*link == waiter) {
      *link = waiter->nextWaiter;
      waiter->nextWaiter = nullptr;
      return;
    }
  }
}

}  // namespace

struct Core {
  static const RoutineClock& Clock(const RoutineState* s) { return *s->scheduler->clock_; }

  static void Suspend(RoutineState* s, WaitKind kind) { s->wait = kind; }

  static std::coroutine_handle<Routine::promise_type> Take(Routine& r) { return std::exchange(r.frame_, {}); }

  static RoutineState* StateOf(const RoutineHandle& h) { return h.state_; }

  static void BodyEnded(RoutineState* s) {
    if (!s->running) return;  // stopped while executing, then ran to its end
    s->completed = !s->failed;
    s->scheduler->End(s, s->failed ? Scheduler::EndKind::Failed : Scheduler::EndKind::Completed);
  }

  static bool StartChild(RoutineState* self, Routine& child) {
    if (!self->running) return true;  // stopped: suspend here and be destroyed
    auto frame = Take(child);
    if (!frame) return false;
    Scheduler& sch = *self->scheduler;
    RoutineState* c = sch.Launch(frame, self->owner);
    Suspend(self, WaitKind::Routine);
    self->awaiting = c;
    self->awaitingChild = true;
    c->firstWaiter = self;
    sch.Step(c);
    if (!self->running) return true;   // the child's first step stopped this routine
    if (c->running) return true;       // wait for the child
    if (c->completed) {                // ended in its first step: go on without suspending
      self->wait = WaitKind::None;
      return false;
    }
    return true;                       // stopped or failed: End made this a next-pass wait
  }

  static bool WaitFor(RoutineState* self, RoutineState* target) {
    if (!self->running) return true;
    if (target->scheduler != self->scheduler)
      throw std::logic_error("a routine can only wait for routines of its own scheduler");
    for (RoutineState* t = target; t; t = t->awaiting)
      if (t == self) throw std::logic_error("a routine cannot wait for itself or for a routine waiting for it");
    Suspend(self, WaitKind::Routine);
    self->awaiting = target;
    self->awaitingChild = false;
    AppendWaiter(target, self);
    return true;
  }
};

void TimeAwaiter::await_suspend(std::coroutine_handle<>) const noexcept {
  const RoutineClock& clock = Core::Clock(state);
  const double s = seconds > 0 ? seconds : 0.0;  // negative and NaN read as 0
  state->due = (realtime ? clock.unscaledTime : clock.time) + s;
  Core::Suspend(state, realtime ? WaitKind::Realtime : WaitKind::Seconds);
}

void UntilAwaiter::await_suspend(std::coroutine_handle<>) const noexcept {
  state->predicate = predicate;
  Core::Suspend(state, WaitKind::Until);
}

void FinalAwaiter::await_suspend(std::coroutine_handle<>) const noexcept { Core::BodyEnded(state); }

bool ChildAwaiter::await_suspend(std::coroutine_handle<>) { return Core::StartChild(state, child); }

bool HandleAwaiter::await_ready() const noexcept {
  // A stopped routine suspends at every await, even one that would not wait.
  return state->running && !target.IsRunning();
}

bool HandleAwaiter::await_suspend(std::coroutine_handle<>) { return Core::WaitFor(state, Core::StateOf(target)); }

}  // namespace detail

using detail::RoutineState;
using detail::WaitKind;
using detail::Release;
using detail::Retain;

// ---------------------------------------------------------------- Routine

Routine::Routine(Routine&& other) noexcept : frame_(std::exchange(other.frame_, {})) {}

Routine& Routine::operator=(Routine&& other) noexcept {
  if (this != &other) {
    if (frame_) frame_.destroy();
    frame_ = std::exchange(other.frame_, {});
  }
  return *this;
}

Routine::~Routine() {
  if (frame_) frame_.destroy();
}

void Routine::promise_type::unhandled_exception() const noexcept {
  state->failed = true;
  try {
    throw;
  } catch (const std::exception& e) {
    state->error = e.what();
  } catch (...) {
    state->error = "unknown exception";
  }
}

// ---------------------------------------------------------------- RoutineHandle

RoutineHandle::RoutineHandle(RoutineState* state) noexcept : state_(state) { Retain(state_); }

RoutineHandle::RoutineHandle(const RoutineHandle& other) noexcept : state_(other.state_) { Retain(state_); }

RoutineHandle::RoutineHandle(RoutineHandle&& other) noexcept : state_(std::exchange(other.state_, nullptr)) {}

RoutineHandle& RoutineHandle::operator=(const RoutineHandle& other) noexcept {
  Retain(other.state_);
  Release(state_);
  state_ = other.state_;
  return *this;
}

RoutineHandle& RoutineHandle::operator=(RoutineHandle&& other) noexcept {
  if (this != &other) {
    Release(state_);
    state_ = std::exchange(other.state_, nullptr);
  }
  return *this;
}

RoutineHandle::~RoutineHandle() { Release(state_); }

bool RoutineHandle::IsRunning() const { return state_ && state_->running; }

// ---------------------------------------------------------------- Scheduler

namespace {
// Keeps records alive while scheduler calls nest; see Compact.
struct BusyScope {
  explicit BusyScope(int& n) : n_(n) { ++n_; }
  ~BusyScope() { --n_; }
  BusyScope(const BusyScope&) = delete;
  BusyScope& operator=(const BusyScope&) = delete;
  int& n_;
};
}  // namespace

Scheduler::Scheduler(const RoutineClock* clock) : clock_(clock) { routines_.reserve(64); }

Scheduler::~Scheduler() {
  destroying_ = true;
  StopAll();
  for (RoutineState* s : routines_) {
    s->scheduler = nullptr;
    Release(s);
  }
  routines_.clear();
}

void Scheduler::SetErrorHandler(ErrorHandler handler) { onError_ = std::move(handler); }

namespace {
std::atomic<long long> g_started{0};
}

long long Scheduler::startedInProcess() { return g_started.load(std::memory_order_relaxed); }

RoutineState* Scheduler::Launch(std::coroutine_handle<Routine::promise_type> frame, const void* owner) {
  g_started.fetch_add(1, std::memory_order_relaxed);
  // Freeing ended records here keeps a start/stop churn without passes from growing the list.
  CompactIfWorthIt();
  RoutineState* s = nullptr;
  try {
    s = new RoutineState;
    routines_.push_back(s);
  } catch (...) {
    delete s;
    frame.destroy();  // it was taken from its Routine: nobody else will
    throw;
  }
  s->frame = frame;
  s->scheduler = this;
  s->owner = owner;
  s->refs = 1;
  s->running = true;
  frame.promise().state = s;
  ++running_;
  LinkToOwner(s);
  return s;
}

RoutineHandle Scheduler::Start(Routine routine, const void* owner) {
  auto frame = detail::Core::Take(routine);
  if (!frame) return {};
  if (destroying_) {
    frame.destroy();
    return {};
  }
  RoutineState* s = Launch(frame, owner);
  RoutineHandle handle(s);
  BusyScope busy(busy_);
  Step(s);
  return handle;
}

void Scheduler::Step(RoutineState* s) {
  s->wait = WaitKind::None;
  s->executing = true;
  s->frame.resume();
  s->executing = false;
  // Every suspension happens inside the Step that resumed the routine, so this is its frame.
  s->suspendFrame = clock_->frame;
  if (!s->running) Finish(s);
}

// The routine has ended and is not executing: report its exception, if any, and destroy its frame.
void Scheduler::Finish(RoutineState* s) {
  if (s->failed) {
    s->failed = false;
    const std::string what = std::move(s->error);
    s->error.clear();
    Report(s->owner, what);
  }
  if (auto frame = std::exchange(s->frame, {})) frame.destroy();
}

void Scheduler::Report(const void* owner, const std::string& what) {
  try {
    if (onError_) {
      onError_(owner, what);
      return;
    }
  } catch (...) {
    // A failing error handler must not take the scheduler down with it; fall through to stderr.
  }
  std::fprintf(stderr, "[error] routine: %s\n", what.c_str());
}

void Scheduler::LinkToOwner(RoutineState* s) {
  OwnerList& list = owners_[s->owner];
  s->prevOfOwner = list.last;
  s->nextOfOwner = nullptr;
  if (list.last)
    list.last->nextOfOwner = s;
  else
    list.first = s;
  list.last = s;
}

void Scheduler::UnlinkFromOwner(RoutineState* s) {
  auto it = owners_.find(s->owner);
  if (it == owners_.end()) return;
  OwnerList& list = it->second;
  (s->prevOfOwner ? s->prevOfOwner->nextOfOwner : list.first) = s->nextOfOwner;
  (s->nextOfOwner ? s->nextOfOwner->prevOfOwner : list.last) = s->prevOfOwner;
  s->prevOfOwner = s->nextOfOwner = nullptr;
  if (!list.first) owners_.erase(it);
}

void Scheduler::End(RoutineState* s, EndKind kind) {
  s->running = false;
  UnlinkFromOwner(s);
  --running_;
  ++ended_;
  s->wait = WaitKind::None;
  s->predicate = nullptr;
  if (RoutineState* a = std::exchange(s->awaiting, nullptr)) {
    detail::RemoveWaiter(a, s);
    if (std::exchange(s->awaitingChild, false)) StopState(a);
  }
  // Detach every waiter first: resuming one may stop or start others.
  RoutineState* w = std::exchange(s->firstWaiter, nullptr);
  for (RoutineState* x = w; x; x = x->nextWaiter) {
    x->awaiting = nullptr;
    x->awaitingChild = false;
  }
  while (w) {
    RoutineState* next = std::exchange(w->nextWaiter, nullptr);
    if (w->running) {
      if (kind != EndKind::Completed) {
        w->wait = WaitKind::Next;
        w->resumePass = passes_ + 1;
      } else if (w->executing) {
        // A parent inside the child's first step: its await sees the completion and goes on.
        w->wait = WaitKind::None;
      } else {
        Step(w);
      }
    }
    w = next;
  }
}

void Scheduler::StopState(RoutineState* s) {
  if (!s->running) return;
  End(s, EndKind::Stopped);
  if (!s->executing) Finish(s);
}

void Scheduler::Stop(const RoutineHandle& handle) {
  RoutineState* s = detail::Core::StateOf(handle);
  if (!s || !s->running) return;
  Scheduler& owner = *s->scheduler;
  BusyScope busy(owner.busy_);
  owner.StopState(s);
}

void Scheduler::StopOwnedBy(const void* owner) {
  if (owners_.find(owner) == owners_.end()) return;
  {
    BusyScope busy(busy_);
    // The first of the owner's list each time: stopping runs destructors, which may start routines
    // of this owner (appended, so stopped too) or stop others.
    for (auto it = owners_.find(owner); it != owners_.end(); it = owners_.find(owner)) StopState(it->second.first);
  }
  CompactIfWorthIt();
}

void Scheduler::StopAll() {
  {
    BusyScope busy(busy_);
    for (std::size_t i = 0; i < routines_.size(); ++i) StopState(routines_[i]);
  }
  Compact();
}

std::size_t Scheduler::CountOwnedBy(const void* owner) const {
  auto it = owners_.find(owner);
  std::size_t n = 0;
  if (it != owners_.end())
    for (const RoutineState* s = it->second.first; s; s = s->nextOfOwner) ++n;
  return n;
}

// Checks a WaitUntil predicate. It runs user code that lives in the routine's frame, so the frame
// counts as executing meanwhile.
bool Scheduler::PredicateHolds(RoutineState* s) {
  bool holds = false;
  s->executing = true;
  try {
    holds = (*s->predicate)();
  } catch (const std::exception& e) {
    s->failed = true;
    s->error = e.what();
  } catch (...) {
    s->failed = true;
    s->error = "unknown exception";
  }
  s->executing = false;
  if (s->failed && s->running) End(s, EndKind::Failed);
  if (!s->running) {
    Finish(s);
    return false;
  }
  return holds;
}

void Scheduler::Resume() {
  if (busy_ != 0 || destroying_) return;
  {
    BusyScope busy(busy_);
    ++passes_;
    const std::uint64_t frame = clock_->frame;
    const double time = clock_->time;
    const double realtime = clock_->unscaledTime;
    // Routines started during this pass land beyond n and wait for the next one.
    const std::size_t n = routines_.size();
    // The range holding second waits that may be due. Only routines seen waiting on time here can be:
    // one that begins such a wait during this pass began it in this frame.
    std::size_t timedBegin = n;
    std::size_t timedEnd = 0;
    for (std::size_t i = 0; i < n; ++i) {
      RoutineState* s = routines_[i];
      if (!s->running || s->suspendFrame == frame) continue;
      switch (s->wait) {
        case WaitKind::Frame:
          break;
        case WaitKind::Next:
          if (passes_ < s->resumePass) continue;
          break;
        case WaitKind::Until:
          if (!PredicateHolds(s)) continue;
          break;
        case WaitKind::Seconds:
        case WaitKind::Realtime:
          if (timedBegin == n) timedBegin = i;
          timedEnd = i + 1;
          continue;
        default:
          continue;
      }
      Step(s);
    }
    for (std::size_t i = timedBegin; i < timedEnd; ++i) {
      RoutineState* s = routines_[i];
      if (!s->running || s->suspendFrame == frame) continue;
      if (s->wait == WaitKind::Seconds) {
        if (time < s->due - detail::kDueSlack) continue;
      } else if (s->wait == WaitKind::Realtime) {
        if (realtime < s->due - detail::kDueSlack) continue;
      } else {
        continue;
      }
      Step(s);
    }
  }
  Compact();
}

void Scheduler::CompactIfWorthIt() {
  if (ended_ >= 32 && ended_ * 2 >= routines_.size()) Compact();
}

// Frees the records of ended routines. Only when no scheduler call is on the stack: callers hold
// raw record pointers across nested steps.
void Scheduler::Compact() {
  if (busy_ != 0 || ended_ == 0) return;
  std::size_t out = 0;
  std::size_t kept = 0;
  for (std::size_t i = 0; i < routines_.size(); ++i) {
    RoutineState* s = routines_[i];
    if (s->running || s->frame) {
      routines_[out++] = s;
      kept += s->running ? 0 : 1;
    } else {
      s->scheduler = nullptr;
      Release(s);
    }
  }
  routines_.resize(out);
  ended_ = kept;
}

}  // namespace engine

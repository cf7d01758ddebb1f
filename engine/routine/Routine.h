#pragma once
// Routines: game logic spread over frames, written as C++20 coroutines returning engine::Routine.
//
// A Routine is lazy: calling the coroutine function builds its frame and runs nothing. Scheduler::Start
// runs its first step inside the call (up to its first real suspension) and returns a RoutineHandle.
// Inside a body:
//   co_await WaitFrame{}           resume at the next frame's routine pass;
//   co_await WaitSeconds{s}        scaled game time: due on the first pass where time >= start + s
//                                  (10 µs of slack, so float frame steps that add up to s count);
//                                  time scale 0 means it never becomes due;
//   co_await WaitRealtime{s}       the same on unscaled time;
//   co_await WaitUntil{pred}       pred is first checked at the next frame's pass, then at every pass;
//   co_await child()               a Routine prvalue: started as a child with the same owner, its first
//                                  step runs at once; the parent goes on when it ends — without
//                                  suspending if it ends in that first step. Stopping the parent stops it;
//   co_await handle                an independently started routine: waits until it ends (an ended or
//                                  empty handle goes on at once); stopping the waiter leaves it running.
// Nothing else can be awaited in a routine.
//
// Resume() is the frame's routine pass. It reads the clock once and resumes, in start order, first every
// routine waiting for a frame (WaitFrame, a WaitUntil whose predicate is now true, and waiters whose
// awaited routine was stopped or failed), then every routine whose seconds wait is due. A routine is never
// resumed by the pass in the frame (clock.frame) in which it suspended, so WaitSeconds{0} inside a pass
// or inside Start resumes at the next frame's pass, and routines started during a pass wait for the next.
//
// Ends: when an awaited routine completes, its waiters resume right then, on the same call stack; when it
// is stopped or fails, they resume at the next pass. Stopping a suspended routine destroys its frame at
// once (locals' destructors run). Stopping the routine that is executing (itself, or through code it
// calls) lets it run to its next suspension point, where its frame is destroyed; nothing after it runs.
// An exception escaping a body goes to the error handler with the owner and ends that routine only.
//
// Resuming allocates nothing: waits are plain fields in the routine's record, the pass walks one vector,
// and WaitUntil's predicate is used in place. Starting a routine allocates its frame and its record.
// Single-threaded: a Scheduler and the handles to its routines belong to the thread that runs frames.
// Resume() called from inside a routine (or from a destructor that a stop runs) does nothing, and a
// Scheduler must not be destroyed from inside one of its routines.
#include "engine/routine/Coroutine.h"
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

namespace engine {

class Scheduler;

struct WaitFrame {};
struct WaitSeconds { float seconds; };
struct WaitRealtime { float seconds; };
// GCC (12 at least) mishandles temporaries with destructors inside a co_await expression: the members
// of an aggregate temporary, and the captures of a lambda temporary, are destroyed twice — a double free
// for a std::function holding a large lambda, or for a captured shared_ptr. So WaitUntil is not an
// aggregate, and on GCC a lambda temporary whose captures have destructors is refused at compile time:
// name it first (`auto done = [ref] { return !ref; }; co_await WaitUntil{done};`). The same holds for
// such temporaries passed as arguments to a child routine inside co_await.
struct WaitUntil {
  WaitUntil(std::function<bool()> p) : predicate(std::move(p)) {}  // `WaitUntil{pred}` is the use

  template <typename F>
    requires(!std::is_same_v<std::remove_cvref_t<F>, std::function<bool()>> && std::is_invocable_r_v<bool, F&>)
  WaitUntil(F&& f) : predicate(std::forward<F>(f)) {
#if defined(__GNUC__) && !defined(__clang__)
    static_assert(std::is_lvalue_reference_v<F> || std::is_trivially_destructible_v<std::remove_cvref_t<F>>,
                  "GCC destroys this lambda's captures twice inside co_await: name the lambda first "
                  "(auto ready = [..] { .. }; co_await WaitUntil{ready};) or capture only pointers/references");
#endif
  }

  std::function<bool()> predicate;
};

// The time a Scheduler reads at each pass; its owner advances it once per frame.
struct RoutineClock {
  double time = 0;          // scaled game time
  double unscaledTime = 0;
  std::uint64_t frame = 0;  // frame counter
};

namespace detail {
struct Core;  // the awaiters' way into the Scheduler

enum class WaitKind : std::uint8_t {
  None,      // executing, or ended
  Frame,     // WaitFrame
  Until,     // WaitUntil
  Next,      // the awaited routine was stopped or failed: go on at the next pass
  Seconds,   // WaitSeconds
  Realtime,  // WaitRealtime
  Routine,   // a child or a handle; resumed by the awaited routine's end, never by the pass
};

// One started routine's record, shared by the Scheduler and the handles to it. Internal; it is here so
// that the per-frame wait costs an inline store.
struct RoutineState {
  // What the pass reads, together.
  bool running = false;
  bool executing = false;  // its frame is on the call stack: never destroy it now
  WaitKind wait = WaitKind::None;
  std::uint64_t suspendFrame = 0;
  std::coroutine_handle<> frame;  // null once destroyed
  // The rest.
  bool completed = false;         // ended by reaching the end of its body
  bool awaitingChild = false;     // `awaiting` is its child (stopped along with it)
  bool failed = false;            // an exception escaped; `error` is waiting to be reported
  std::uint32_t refs = 0;         // the Scheduler's list entry plus every handle
  Scheduler* scheduler = nullptr; // null once the Scheduler let go of it
  const void* owner = nullptr;
  std::uint64_t resumePass = 0;   // WaitKind::Next: the first pass that may resume it
  double due = 0;                 // WaitKind::Seconds / Realtime
  const std::function<bool()>* predicate = nullptr;
  RoutineState* awaiting = nullptr;     // what it waits for (WaitKind::Routine)
  RoutineState* firstWaiter = nullptr;  // routines waiting for this one, in the order they began
  RoutineState* nextWaiter = nullptr;   // next in the list of the routine it waits for
  RoutineState* prevOfOwner = nullptr;  // the owner's running routines, in start order
  RoutineState* nextOfOwner = nullptr;
  std::string error;
};

struct FrameAwaiter {
  RoutineState* state;
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<>) const noexcept { state->wait = WaitKind::Frame; }
  void await_resume() const noexcept {}
};

struct TimeAwaiter {
  RoutineState* state;
  float seconds;
  bool realtime;
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<>) const noexcept;
  void await_resume() const noexcept {}
};

struct UntilAwaiter {
  RoutineState* state;
  const std::function<bool()>* predicate;  // lives in the awaiting frame until the await ends
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<>) const noexcept;
  void await_resume() const noexcept {}
};

struct FinalAwaiter {
  RoutineState* state;
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<>) const noexcept;
  void await_resume() const noexcept {}
};
}  // namespace detail

class Routine {
 public:
  struct promise_type;

  Routine() = default;
  Routine(Routine&& other) noexcept;
  Routine& operator=(Routine&& other) noexcept;
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine();  // a routine never started: its frame is destroyed without running

 private:
  friend struct detail::Core;
  explicit Routine(std::coroutine_handle<promise_type> frame) : frame_(frame) {}
  std::coroutine_handle<promise_type> frame_;
};

// Refers to a started routine. Copyable, may outlive the routine and the Scheduler; default = empty.
class RoutineHandle {
 public:
  RoutineHandle() = default;
  RoutineHandle(const RoutineHandle& other) noexcept;
  RoutineHandle(RoutineHandle&& other) noexcept;
  RoutineHandle& operator=(const RoutineHandle& other) noexcept;
  RoutineHandle& operator=(RoutineHandle&& other) noexcept;
  ~RoutineHandle();

  bool IsRunning() const;  // started and not yet ended (completed, stopped or failed)
  bool IsEmpty() const { return state_ == nullptr; }
  friend bool operator==(const RoutineHandle& a, const RoutineHandle& b) { return a.state_ == b.state_; }

 private:
  friend struct detail::Core;
  friend class Scheduler;
  explicit RoutineHandle(detail::RoutineState* state) noexcept;
  detail::RoutineState* state_ = nullptr;
};

namespace detail {
struct ChildAwaiter {
  RoutineState* state;
  Routine child;
  bool await_ready() const noexcept { return false; }
  bool await_suspend(std::coroutine_handle<>);  // false: the child ended in its first step
  void await_resume() const noexcept {}
};

struct HandleAwaiter {
  RoutineState* state;
  RoutineHandle target;
  bool await_ready() const noexcept;
  bool await_suspend(std::coroutine_handle<>);
  void await_resume() const noexcept {}
};
}  // namespace detail

struct Routine::promise_type {
  detail::RoutineState* state = nullptr;  // set by Start

  Routine get_return_object() noexcept {
    return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
  }
  std::suspend_always initial_suspend() const noexcept { return {}; }
  detail::FinalAwaiter final_suspend() const noexcept { return {state}; }
  void return_void() const noexcept {}
  void unhandled_exception() const noexcept;

  detail::FrameAwaiter await_transform(WaitFrame) const noexcept { return {state}; }
  detail::TimeAwaiter await_transform(WaitSeconds w) const noexcept { return {state, w.seconds, false}; }
  detail::TimeAwaiter await_transform(WaitRealtime w) const noexcept { return {state, w.seconds, true}; }
  detail::UntilAwaiter await_transform(const WaitUntil& w) const noexcept { return {state, &w.predicate}; }
  detail::ChildAwaiter await_transform(Routine&& child) const noexcept { return {state, std::move(child)}; }
  detail::HandleAwaiter await_transform(const RoutineHandle& h) const noexcept { return {state, h}; }
};

class Scheduler {
 public:
  using ErrorHandler = std::function<void(const void* owner, const std::string& what)>;

  explicit Scheduler(const RoutineClock* clock);
  ~Scheduler();  // destroys every remaining routine's frame
  Scheduler(const Scheduler&) = delete;
  Scheduler& operator=(const Scheduler&) = delete;

  // Runs the first step inside this call. An empty (moved-from) Routine gives an empty handle.
  RoutineHandle Start(Routine routine, const void* owner);
  // Routines started by every scheduler of the process so far (a benchmark tells a frame that
  // starts one, whose frame and record are allocated then, from a steady frame).
  static long long startedInProcess();
  void Stop(const RoutineHandle& handle);  // ended or empty handle: nothing
  void StopOwnedBy(const void* owner);
  void StopAll();
  void Resume();

  std::size_t Count() const { return running_; }
  std::size_t CountOwnedBy(const void* owner) const;

  // Default (also when given an empty handler): "[error] routine: <what>" on stderr.
  void SetErrorHandler(ErrorHandler handler);

 private:
  friend struct detail::Core;

  detail::RoutineState* Launch(std::coroutine_handle<Routine::promise_type> frame, const void* owner);
  void Step(detail::RoutineState* s);
  bool PredicateHolds(detail::RoutineState* s);
  void StopState(detail::RoutineState* s);
  enum class EndKind : std::uint8_t { Completed, Stopped, Failed };
  void End(detail::RoutineState* s, EndKind kind);
  void Finish(detail::RoutineState* s);
  void Report(const void* owner, const std::string& what);
  void LinkToOwner(detail::RoutineState* s);
  void UnlinkFromOwner(detail::RoutineState* s);
  void Compact();
  // Compact only when ended records make up half the list: keeps stops amortised O(1).
  void CompactIfWorthIt();

  const RoutineClock* clock_;
  std::vector<detail::RoutineState*> routines_;  // start order; ended ones until the next Compact
  // Each owner's running routines (first, last), so that stopping an owner's routines costs what
  // it has, not what the whole scheduler has.
  struct OwnerList {
    detail::RoutineState* first = nullptr;
    detail::RoutineState* last = nullptr;
  };
  std::unordered_map<const void*, OwnerList> owners_;
  ErrorHandler onError_;
  std::size_t running_ = 0;
  std::size_t ended_ = 0;      // ended records still in routines_
  std::uint64_t passes_ = 0;   // Resume() calls so far
  int busy_ = 0;               // nesting of Start/Stop/Resume calls; records are freed only at 0
  bool destroying_ = false;
};

}  // namespace engine

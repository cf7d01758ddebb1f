#pragma once
// Counts every heap allocation of the one benchmark program that includes this header: malloc,
// calloc, realloc and the aligned forms are replaced by counting ones that forward to the C
// library's own, so operator new (which calls malloc), containers, Bullet's aligned allocator and
// any C code are all counted. Under the address sanitizer, which owns malloc, only operator new is
// counted.
#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace bench {
inline std::atomic<long long> g_allocations{0};
// While above 0, each counted allocation writes its call stack to stderr and lowers it by one
// (TraceAllocations; every allocation is counted, see below).
inline std::atomic<int> g_traces{0};
inline long long Allocations() { return g_allocations.load(std::memory_order_relaxed); }
// Whether every allocation is counted (false: only operator new).
bool CountsEveryAllocation();
}  // namespace bench

#if defined(__SANITIZE_ADDRESS__)
#define HELI_BENCH_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define HELI_BENCH_ASAN 1
#endif
#endif

#if defined(HELI_BENCH_ASAN) || !defined(__GLIBC__)

bool bench::CountsEveryAllocation() { return false; }
namespace bench {
inline void TraceAllocations(int) {}  // not under the sanitizer
}  // namespace bench

// GCC sees malloc/free through the replaced operators and warns about a mismatch that is not one.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t n) {
  bench::g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
// The nothrow form too (the standard library's temporary buffers use it and free with plain
// delete): the sanitizer's own would pair its allocation with this file's free.
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  bench::g_allocations.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(n ? n : 1);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }

#else

bool bench::CountsEveryAllocation() { return true; }

#include <execinfo.h>
#include <unistd.h>

namespace bench {
// Writes the call stacks of the next `n` allocations to stderr (addresses: addr2line names them).
inline void TraceAllocations(int n) {
  void* warm[2];
  backtrace(warm, 2);  // its first call loads the unwinder, which allocates
  g_traces.store(n);
}
inline void TraceOne() {
  if (g_traces.load(std::memory_order_relaxed) <= 0) return;
  const int left = g_traces.fetch_sub(1) - 1;
  void* frames[24];
  const int n = backtrace(frames, 24);
  const char line[] = "--- allocation\n";
  (void)!write(2, line, sizeof line - 1);
  backtrace_symbols_fd(frames, n, 2);
  (void)left;
}
}  // namespace bench

// The C library's allocator under its own names (glibc exports them for exactly this use).
extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* __libc_memalign(std::size_t, std::size_t);
void __libc_free(void*);

void* malloc(std::size_t n) noexcept {
  bench::g_allocations.fetch_add(1, std::memory_order_relaxed);
  bench::TraceOne();
  return __libc_malloc(n);
}
void* calloc(std::size_t n, std::size_t size) noexcept {
  bench::g_allocations.fetch_add(1, std::memory_order_relaxed);
  bench::TraceOne();
  return __libc_calloc(n, size);
}
void* realloc(void* p, std::size_t n) noexcept {
  bench::g_allocations.fetch_add(1, std::memory_order_relaxed);
  bench::TraceOne();
  return __libc_realloc(p, n);
}
void free(void* p) noexcept { __libc_free(p); }
void* memalign(std::size_t alignment, std::size_t n) noexcept {
  bench::g_allocations.fetch_add(1, std::memory_order_relaxed);
  bench::TraceOne();
  return __libc_memalign(alignment, n);
}
void* aligned_alloc(std::size_t alignment, std::size_t n) noexcept {
  bench::g_allocations.fetch_add(1, std::memory_order_relaxed);
  bench::TraceOne();
  return __libc_memalign(alignment, n);
}
int posix_memalign(void** out, std::size_t alignment, std::size_t n) noexcept {
  if (alignment < sizeof(void*) || (alignment & (alignment - 1)) != 0) return 22;  // EINVAL
  bench::g_allocations.fetch_add(1, std::memory_order_relaxed);
  bench::TraceOne();
  void* p = __libc_memalign(alignment, n);
  if (!p) return 12;  // ENOMEM
  *out = p;
  return 0;
}
}

#endif

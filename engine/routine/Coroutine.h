#pragma once
// The coroutine library the routines stand on. Standard libraries that ship C++20's <coroutine> are
// used as they are; one that has only the Coroutines TS header (the libc++ of the WebAssembly
// toolchain) has its names brought into std, so that routine code spells them one way everywhere.
#if __has_include(<coroutine>)
#include <coroutine>
#else
#include <experimental/coroutine>
// The compiler finds the TS names and says they will go away; for the files that include this
// header that is the expected state, not news.
#pragma clang diagnostic ignored "-Wdeprecated-experimental-coroutine"
namespace std {
using std::experimental::coroutine_handle;
using std::experimental::coroutine_traits;
using std::experimental::noop_coroutine;
using std::experimental::noop_coroutine_handle;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace std
#endif

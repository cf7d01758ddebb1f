#pragma once
// Chainable logging and branch helpers: each returns its first argument (or a test result), so a
// value can be logged or branched on in the middle of an expression.
//   LogExtensions::Log(speed);                         // "[info] 3.5", returns speed
//   LogExtensions::Else(LogExtensions::If(ok, onOk), onFail);
//   LogExtensions::IfMagnitude(offset, 0.1f, snap);     // runs snap when |offset| <= 0.1
#include "engine/core/Log.h"
#include "engine/core/Math.h"

#include <fmt/format.h>

#include <functional>
#include <sstream>
#include <type_traits>

namespace Template::Scripts::Utils {

struct LogExtensions {
  // Logs `s` at info level in its text form; returns `s`.
  template <typename T>
  static const T& Log(const T& s) {
    if constexpr (fmt::is_formattable<T>::value) {
      engine::log::info("{}", s);
    } else {
      std::ostringstream out;
      out << s;
      engine::log::info("{}", out.str());
    }
    return s;
  }

  static bool If(bool b, const std::function<void()>& call) {
    if (b && call) call();
    return b;
  }
  static bool Else(bool b, const std::function<void()>& call) {
    if (!b && call) call();
    return b;
  }
  static engine::Vector3 IfMagnitude(const engine::Vector3& v, float dist, const std::function<void()>& call) {
    if (call && engine::math::Magnitude(v) <= dist) call();
    return v;
  }
  static bool IfMagnitude(const engine::Vector3& v, float dist) { return engine::math::Magnitude(v) <= dist; }
};

}  // namespace Template::Scripts::Utils

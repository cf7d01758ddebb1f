# Precompiled headers: the standard library, glm and nlohmann's declarations are parsed once
# per build instead of once per translation unit (about a third of a library file's compile), and
# the tests' GoogleTest and json headers once for all test files. Two holder targets compile them;
# every other target reuses one of the two (heli_defaults), so the flags of all targets must agree,
# which heli_defaults and the global options see to. Only headers from outside the project go in,
# so that a project header's change still rebuilds only what includes it.
# GCC only: it falls back to the header's text where a PCH does not fit, where clang stops with an
# error on any command-line macro that differs (a clang build, HELI_FUZZ, goes without).
option(HELI_PCH "Precompiled headers of the standard and outside libraries" ON)
if(NOT HELI_PCH OR EMSCRIPTEN OR NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  return()
endif()

# ccache caches a compile that uses a PCH only with these sloppiness settings (its manual).
if(CMAKE_CXX_COMPILER_LAUNCHER MATCHES "ccache")
  set(CMAKE_CXX_COMPILER_LAUNCHER "${CMAKE_COMMAND}" -E env
      "CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime"
      ${CMAKE_CXX_COMPILER_LAUNCHER})
endif()

set(heli_pch_std
  <algorithm> <array> <atomic> <charconv> <chrono> <cmath> <cstddef> <cstdint> <cstdio> <cstdlib>
  <cstring> <deque> <exception> <filesystem> <functional> <iterator> <limits> <map> <memory> <mutex>
  <optional> <set> <span> <sstream> <stdexcept> <string> <string_view> <system_error> <tuple>
  <type_traits> <typeindex> <typeinfo> <unordered_map> <utility> <variant> <vector>
  <glm/glm.hpp> <glm/gtc/quaternion.hpp> <glm/gtx/quaternion.hpp> <glm/gtc/matrix_transform.hpp>
  <glm/gtc/type_ptr.hpp> <nlohmann/json_fwd.hpp>)

function(heli_pch_holder name kind)
  set(src "${CMAKE_BINARY_DIR}/${name}.cpp")
  file(WRITE "${src}" "// Holds the precompiled headers that other targets reuse.\n")
  add_library(${name} STATIC "${src}")
  heli_warnings(${name} ${kind})
  target_compile_definitions(${name} PUBLIC GLM_ENABLE_EXPERIMENTAL HELI_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  # No library that defines macros (fmt's, spdlog's): a PCH is unusable where a macro it was made
  # with is missing, so it is made with the definitions that every target has.
  target_link_libraries(${name} PUBLIC glm::glm nlohmann_json::nlohmann_json ${ARGN})
endfunction()

heli_pch_holder(heli_pch_lib lib)
target_precompile_headers(heli_pch_lib PRIVATE ${heli_pch_std})
heli_pch_holder(heli_pch_test test GTest::gtest GTest::gmock)
target_precompile_headers(heli_pch_test PRIVATE ${heli_pch_std} <fstream> <nlohmann/json.hpp>
                          <gtest/gtest.h> <gmock/gmock.h>)

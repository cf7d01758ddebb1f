# libFuzzer targets, in two forms.
#
# By default (any compiler) each fuzzer over a reader of outside input is compiled by clang++
# directly from the few sources it covers; ctest runs a short pass of it (a few seconds), seeded
# with the given folders (libFuzzer reads them recursively and writes its own finds into a corpus
# folder in the build tree). Where clang++ with libFuzzer is not available the test reports itself
# skipped.
#
# With -DHELI_FUZZ=ON (clang only: CMAKE_CXX_COMPILER=clang++) the whole build is instrumented for
# coverage under AddressSanitizer and UndefinedBehaviorSanitizer, and the fuzzers are ordinary
# targets of it, the same readers and also those that need the whole engine and game: the
# whole-scene target (scene loader and templates, three frames run) and the input-player target
# (script, recorder and "@" resolver). README, "Fuzzing", says how to run each for a time.
#
#   heli_fuzz_test(NAME content_file_fuzz SOURCES a.cpp b.cpp SEEDS dir… [LIBS -lfmt] [DEFINES -DX]
#                  [DEPENDS_OF test_target])
#   heli_fuzz_target(NAME scene_fuzz SOURCES a.cpp LINK game engine_app SEEDS dir…)   # HELI_FUZZ only
include_guard(GLOBAL)
option(HELI_FUZZ "Instrument the whole build for libFuzzer and build every fuzz target (clang only)" OFF)
if(HELI_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "HELI_FUZZ needs clang: configure with -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

find_program(HELI_CLANGXX NAMES clang++ clang++-14)
if(HELI_CLANGXX AND NOT DEFINED HELI_LIBFUZZER_WORKS)
  set(probe "${CMAKE_BINARY_DIR}/libfuzzer_probe")
  file(WRITE "${probe}.cpp" "#include <cstddef>\n#include <cstdint>\nextern \"C\" int LLVMFuzzerTestOneInput(const uint8_t*, size_t) { return 0; }\n")
  execute_process(COMMAND "${HELI_CLANGXX}" -fsanitize=fuzzer,address,undefined "${probe}.cpp" -o "${probe}"
                  RESULT_VARIABLE probe_result OUTPUT_QUIET ERROR_QUIET)
  if(probe_result EQUAL 0)
    set(HELI_LIBFUZZER_WORKS ON CACHE INTERNAL "clang++ can build libFuzzer targets")
  else()
    set(HELI_LIBFUZZER_WORKS OFF CACHE INTERNAL "clang++ can build libFuzzer targets")
  endif()
endif()

# The ctest entry of a fuzzer: a short pass seeded with SEEDS, its finds kept in a corpus folder.
function(heli_fuzz_ctest name exe)
  set(corpus "${CMAKE_CURRENT_BINARY_DIR}/${name}_corpus")
  file(MAKE_DIRECTORY "${corpus}")
  add_test(NAME ${name} COMMAND "${exe}" -runs=20000 -max_total_time=5 -timeout=10 "${corpus}" ${ARGN})
  set_tests_properties(${name} PROPERTIES TIMEOUT 120)
endfunction()

function(heli_fuzz_test)
  cmake_parse_arguments(F "" "NAME;DEPENDS_OF" "SOURCES;SEEDS;LIBS;DEFINES;HEADERS" ${ARGN})
  string(REGEX REPLACE "_fuzz$" "_fuzzer" exe_name "${F_NAME}")
  if(HELI_FUZZ)
    add_executable(${exe_name} ${F_SOURCES})
    target_include_directories(${exe_name} PRIVATE "${PROJECT_SOURCE_DIR}")
    target_compile_options(${exe_name} PRIVATE ${F_DEFINES})
    target_link_libraries(${exe_name} PRIVATE ${F_LIBS})
    target_link_options(${exe_name} PRIVATE -fsanitize=fuzzer)
    if(F_DEPENDS_OF)
      add_dependencies(${F_DEPENDS_OF} ${exe_name})
    endif()
    heli_fuzz_ctest(${F_NAME} "$<TARGET_FILE:${exe_name}>" ${F_SEEDS})
    return()
  endif()
  if(NOT (HELI_CLANGXX AND HELI_LIBFUZZER_WORKS))
    add_test(NAME ${F_NAME} COMMAND "${CMAKE_COMMAND}" -E echo "${F_NAME} skipped: no clang++ with libFuzzer")
    set_tests_properties(${F_NAME} PROPERTIES SKIP_REGULAR_EXPRESSION "${F_NAME} skipped")
    return()
  endif()
  set(exe "${CMAKE_CURRENT_BINARY_DIR}/${exe_name}")
  set(warnings -Wall -Wextra -Wpedantic)
  if(HELI_WERROR)
    list(APPEND warnings -Werror)
  endif()
  add_custom_command(
    OUTPUT "${exe}"
    COMMAND "${HELI_CLANGXX}" -std=c++20 -g -O1 ${warnings} -fsanitize=fuzzer,address,undefined
            -fno-sanitize-recover=undefined "-I${PROJECT_SOURCE_DIR}" ${F_DEFINES} ${F_SOURCES} -o "${exe}" ${F_LIBS}
    DEPENDS ${F_SOURCES} ${F_HEADERS}
    COMMENT "Building ${F_NAME} with clang++"
    VERBATIM)
  add_custom_target(${F_NAME} DEPENDS "${exe}")
  if(F_DEPENDS_OF)
    add_dependencies(${F_DEPENDS_OF} ${F_NAME})
  endif()
  heli_fuzz_ctest(${F_NAME} "${exe}" ${F_SEEDS})
endfunction()

# A fuzzer over the engine and game libraries themselves; only in a HELI_FUZZ build, where they
# are instrumented.
function(heli_fuzz_target)
  cmake_parse_arguments(F "" "NAME" "SOURCES;LINK;SEEDS" ${ARGN})
  if(NOT HELI_FUZZ)
    return()
  endif()
  string(REGEX REPLACE "_fuzz$" "_fuzzer" exe_name "${F_NAME}")
  add_executable(${exe_name} ${F_SOURCES})
  heli_defaults(${exe_name})
  target_link_libraries(${exe_name} PRIVATE ${F_LINK})
  target_link_options(${exe_name} PRIVATE -fsanitize=fuzzer)
  heli_fuzz_ctest(${F_NAME} "$<TARGET_FILE:${exe_name}>" ${F_SEEDS})
endfunction()

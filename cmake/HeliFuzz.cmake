# libFuzzer targets. The main build may use g++, so each fuzzer is compiled by clang++ directly from
# the few sources it covers; ctest runs a short pass of it (a few seconds), seeded with the given
# folders (libFuzzer reads them recursively and writes its own finds into a corpus folder in the
# build tree). Where clang++ with libFuzzer is not available the test reports itself skipped.
#
#   heli_fuzz_test(NAME content_file_fuzz SOURCES a.cpp b.cpp SEEDS dir… [LIBS -lfmt] [DEFINES -DX]
#                  [DEPENDS_OF test_target])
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

function(heli_fuzz_test)
  cmake_parse_arguments(F "" "NAME;DEPENDS_OF" "SOURCES;SEEDS;LIBS;DEFINES;HEADERS" ${ARGN})
  if(NOT (HELI_CLANGXX AND HELI_LIBFUZZER_WORKS))
    add_test(NAME ${F_NAME} COMMAND "${CMAKE_COMMAND}" -E echo "${F_NAME} skipped: no clang++ with libFuzzer")
    set_tests_properties(${F_NAME} PROPERTIES SKIP_REGULAR_EXPRESSION "${F_NAME} skipped")
    return()
  endif()
  string(REGEX REPLACE "_fuzz$" "_fuzzer" exe_name "${F_NAME}")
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
  set(corpus "${CMAKE_CURRENT_BINARY_DIR}/${F_NAME}_corpus")
  file(MAKE_DIRECTORY "${corpus}")
  add_test(NAME ${F_NAME} COMMAND "${exe}" -runs=20000 -max_total_time=5 -timeout=10 "${corpus}" ${F_SEEDS})
  set_tests_properties(${F_NAME} PROPERTIES TIMEOUT 120)
endfunction()

# Warnings, and the sanitizer build's optimisation: the code under test at -O1, where ASan runs
# about twice as fast as at -O0 (the test executables' own files stay at -O0, which compiles in
# half the time). GCC's maybe-uninitialized, which needs optimisation and so never ran in this build
# at -O0, misfires inside libstdc++ (std::regex's std::function) under ASan at -O1: left off there.
# That code keeps line tables only (-g1: the sanitizers' reports still name file and line), which
# brings its compile back to what -O0 with full debug information took. `kind` is "test" for test
# executables. In an optimised build the test executables' own files are compiled at -O0 as well:
# the code under test keeps the build's optimisation, and a test file's compile takes about half
# the time (GCC's optimisers cost as much as parsing it, and -O1 is no cheaper than -O3 there).
function(heli_warnings target kind)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wno-missing-field-initializers)
  if(HELI_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  if(HELI_SANITIZE AND CMAKE_BUILD_TYPE STREQUAL "Debug" AND NOT kind STREQUAL "test")
    target_compile_options(${target} PRIVATE -O1 -g1 -Wno-maybe-uninitialized)
  endif()
  if(kind STREQUAL "test" AND CMAKE_BUILD_TYPE MATCHES "^(Release|RelWithDebInfo|MinSizeRel)$")
    target_compile_options(${target} PRIVATE -O0)
  endif()
endfunction()

# Unity batches: each target's files compiled a few at a time in one translation unit, so that
# the headers they share are parsed and their templates instantiated once a batch instead of once a
# file (16 a batch: the clean build's compile work is a sixth less than at 8, and an edit still
# rebuilds only its batch). File-local names must differ within a target; a file that cannot share
# a batch says so with SKIP_UNITY_BUILD_INCLUSION. HELI_UNITY=OFF compiles file by file.
option(HELI_UNITY "Compile each target's files in unity batches" ON)
set(HELI_UNITY_BATCH_SIZE 16 CACHE STRING "Files in one unity batch")
function(heli_unity target)
  if(HELI_UNITY)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${HELI_UNITY_BATCH_SIZE})
    # A batch includes its .cpp files, so GCC takes a file's anonymous-namespace types for a
    # header's, and warns of every class with external linkage that uses one (a test fixture's
    # TEST classes, a pimpl's fields): each .cpp is still its own only user.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
    endif()
  endif()
endfunction()

# Shared target settings: warnings everywhere, the repository root as include root, and the
# precompiled headers (cmake/HeliPch.cmake): the tests' for test_* targets, the libraries' for the rest.
function(heli_defaults target)
  if(target MATCHES "^test_")
    set(kind test)
  else()
    set(kind lib)
  endif()
  heli_warnings(${target} ${kind})
  target_compile_definitions(${target} PUBLIC GLM_ENABLE_EXPERIMENTAL HELI_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  if(TARGET heli_pch_${kind})
    target_precompile_headers(${target} REUSE_FROM heli_pch_${kind})
  endif()
  heli_unity(${target})
endfunction()

# One static library per layer folder: every .cpp in the folder is a source. A folder with headers
# only still gives a library (from an empty source), so that layers can link it.
function(heli_library name dir)
  file(GLOB sources CONFIGURE_DEPENDS "${dir}/*.cpp")
  if(NOT sources)
    set(stub "${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp")
    file(WRITE "${stub}" "// ${name} has no sources of its own yet.\n")
    set(sources "${stub}")
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}")
  heli_defaults(${name})
  target_link_libraries(${name} PUBLIC ${ARGN})
endfunction()

# One test executable per layer folder under tests/; a folder without tests yet gives none.
function(heli_test name dir)
  file(GLOB sources CONFIGURE_DEPENDS "${dir}/*.cpp")
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  heli_defaults(${name})
  target_link_libraries(${name} PRIVATE ${ARGN} GTest::gtest GTest::gmock GTest::gtest_main)
  add_test(NAME ${name} COMMAND ${name} WORKING_DIRECTORY "${PROJECT_SOURCE_DIR}")
  set_tests_properties(${name} PROPERTIES TIMEOUT 600)
endfunction()

# utils, framework and game: one library a layer, every .cpp below the folder a source.
function(heli_layer_library name)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  if(NOT sources)
    set(sources "${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp")
    file(WRITE "${sources}" "// ${name} has no sources yet.\n")
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}")
  heli_defaults(${name})
  target_link_libraries(${name} PUBLIC ${ARGN})
endfunction()

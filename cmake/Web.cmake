# The WebAssembly build (emcmake): the libraries that scripts/web-setup.sh built from Debian's source
# packages, and the header-only ones it linked in beside them, as the same targets that the native
# build gets from find_package and pkg-config — so the layers' CMake files name them one way.
set(HELI_WEB_DEPS "${PROJECT_SOURCE_DIR}/build/web-deps/prefix" CACHE PATH "Prefix of the web build's libraries")
if(NOT EXISTS "${HELI_WEB_DEPS}/lib/libBulletDynamics.a")
  message(FATAL_ERROR "${HELI_WEB_DEPS} has no web libraries: run scripts/web-setup.sh first")
endif()
set(HELI_BENCH OFF CACHE BOOL "" FORCE)

# Exceptions carry content errors and stale references in this engine: the browser build catches
# them, with WebAssembly's own exception handling (no JavaScript trampoline around every call that
# may throw) unless HELI_WEB_WASM_EXCEPTIONS is off.
option(HELI_WEB_WASM_EXCEPTIONS "Native WebAssembly exceptions in the browser build (else JavaScript ones)" ON)
if(HELI_WEB_WASM_EXCEPTIONS)
  add_compile_options(-fwasm-exceptions)
  add_link_options(-fwasm-exceptions)
else()
  add_compile_options(-fexceptions)
  add_link_options(-fexceptions)
endif()
# Speed: 128-bit SIMD (the compiler vectorises the game's and the libraries' loops; Bullet is built
# with it too, scripts/web-setup.sh) and link-time optimisation across the game's layers.
option(HELI_WEB_SIMD "WebAssembly SIMD in the browser build" ON)
option(HELI_WEB_LTO "Link-time optimisation of the browser build" ON)
if(HELI_WEB_SIMD)
  add_compile_options(-msimd128)
  add_link_options(-msimd128)
endif()
if(HELI_WEB_LTO)
  add_compile_options(-flto)
  add_link_options(-flto)
endif()
# A build to profile: the functions' names kept in the .wasm (a sampling profile in the browser's
# developer tools names them), the code as in the release build.
option(HELI_WEB_PROFILING "Keep function names in the browser build's .wasm for profiling" OFF)
if(HELI_WEB_PROFILING)
  add_link_options(--profiling-funcs)
endif()
# The toolchain's libc++ lacks floating-point <charconv>: web/LibcxxCompat.h supplies it.
add_compile_options("$<$<COMPILE_LANGUAGE:CXX>:-include${PROJECT_SOURCE_DIR}/web/LibcxxCompat.h>")

function(heli_web_imported name)  # name INCLUDES dirs… LIBS libs… DEFINES defs…
  cmake_parse_arguments(arg "" "" "INCLUDES;LIBS;DEFINES" ${ARGN})
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  set_target_properties(${name} PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES "${arg_INCLUDES}"
    INTERFACE_LINK_LIBRARIES "${arg_LIBS}"
    INTERFACE_COMPILE_DEFINITIONS "${arg_DEFINES}")
endfunction()

set(_inc "${HELI_WEB_DEPS}/include")
set(_lib "${HELI_WEB_DEPS}/lib")
heli_web_imported(glm::glm INCLUDES "${_inc}")
heli_web_imported(fmt::fmt INCLUDES "${_inc}" DEFINES FMT_HEADER_ONLY)
heli_web_imported(spdlog::spdlog INCLUDES "${_inc}" LIBS fmt::fmt DEFINES SPDLOG_FMT_EXTERNAL)
heli_web_imported(nlohmann_json::nlohmann_json INCLUDES "${_inc}")
heli_web_imported(CLI11::CLI11 INCLUDES "${_inc}")
heli_web_imported(Threads::Threads)
heli_web_imported(PkgConfig::BULLET INCLUDES "${_inc}/bullet"
  LIBS "${_lib}/libBulletDynamics.a;${_lib}/libBulletCollision.a;${_lib}/libLinearMath.a")
heli_web_imported(PkgConfig::FREETYPE INCLUDES "${_inc}/freetype2" LIBS "${_lib}/libfreetype.a")
heli_web_imported(PkgConfig::PNG INCLUDES "${_inc}" LIBS "${_lib}/libpng16.a;${_lib}/libz.a")

# engine_gl in the browser: the renderer's files (they draw through WebGL 2 as through desktop GL),
# without the SDL and EGL contexts, the desktop window and the offscreen view. engine_web is the
# browser's window and platform in their place (engine/web).
function(heli_web_engine_libraries)
  set(gl_sources Renderer MeshCache Shaders ShadowPass UiPass PostPass Textures RenderScale Screenshot ContextRestore)
  list(TRANSFORM gl_sources PREPEND "${CMAKE_CURRENT_SOURCE_DIR}/gl/")
  list(TRANSFORM gl_sources APPEND ".cpp")
  add_library(engine_gl STATIC ${gl_sources})
  target_include_directories(engine_gl PUBLIC "${PROJECT_SOURCE_DIR}")
  heli_defaults(engine_gl)
  target_link_libraries(engine_gl PUBLIC engine_app engine_ui PkgConfig::PNG)
  heli_library(engine_web web engine_gl)
endfunction()

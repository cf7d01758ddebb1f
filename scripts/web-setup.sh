#!/usr/bin/env bash
# Installs the web toolchain (Debian's emscripten, node-acorn for its JS optimizer, chromium for the
# browser tests, fonttools to cut the icon font down) and builds the C libraries the web build links — Bullet, FreeType, libpng, zlib —
# from Debian's source packages with emcmake, into a prefix outside the tracked tree
# (build/web-deps, or $HELI_WEB_DEPS). A finished prefix is reused only while its recipe is the same
# and every file still matches the checksums written when it was built; otherwise it is rebuilt. A
# copy is kept in ~/.cache/heli-rescue/web-deps-<the recipe's hash> ($HELI_WEB_DEPS_CACHE, "" for
# none), taken by a fresh tree under the same two checks.
#
# Prints how long each step took. Exit status 3 means the toolchain could not be installed (the
# caller decides whether to skip); any other failure is an error.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
deps="${HELI_WEB_DEPS:-$root/build/web-deps}"
jobs="${HELI_WEB_JOBS:-$(nproc)}"

step_start=0
step() { step_start=$(date +%s.%N); echo "web-setup: $1" >&2; }
done_step() { awk -v a="$step_start" -v b="$(date +%s.%N)" -v n="$1" 'BEGIN { printf "web-setup: %s took %.1f s\n", n, b - a }' >&2; }

sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive

# 1. Packages.
step "packages"
packages=(emscripten node-acorn chromium libstb-dev dpkg-dev xz-utils fonttools)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "web-setup: installing ${missing[*]}" >&2
  "${sudo_cmd[@]}" apt-get update -q || true
  if ! "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"; then
    echo "web-setup: cannot install ${missing[*]}" >&2
    exit 3
  fi
fi
done_step "packages"

# 2. Source packages: the versions that apt's signed index names; apt checks each file's hash.
sources=(bullet freetype libpng1.6 zlib)
if ! apt-cache showsrc zlib 2>/dev/null | grep -q '^Package: zlib'; then
  step "enabling Debian source packages"
  "${sudo_cmd[@]}" tee /etc/apt/sources.list.d/heli-web-src.sources >/dev/null <<'EOF'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
  "${sudo_cmd[@]}" apt-get update -q
  done_step "enabling Debian source packages"
fi
versions=""
for s in "${sources[@]}"; do
  v="$(apt-cache showsrc "$s" | awk '/^Version:/ { print $2; exit }')"
  [ -n "$v" ] || { echo "web-setup: no source package $s" >&2; exit 1; }
  versions+="$s=$v "
done

# Bullet's compile flags: WebAssembly SIMD (the solver's loops vectorised, as the game's own code
# is: cmake/Web.cmake) and link-time optimisation (its code joins the game's at the link, as the
# game's layers do with each other).
bullet_flags="-msimd128 -flto"
# The recipe: what the prefix is built from and how (this script holds every flag). A change of any
# of it rebuilds.
recipe="$(printf '%s\n' "$versions" "$(emcc --version 2>/dev/null | head -1)" "$(sha256sum "$0" | cut -d' ' -f1)")"
# A prefix is taken only when it was built by this recipe and every file matches its checksum.
valid() {
  [ -f "$1/recipe" ] && [ -f "$1/manifest.sha256" ] && [ "$(cat "$1/recipe")" = "$recipe" ] &&
    (cd "$1" && sha256sum --quiet -c manifest.sha256 >/dev/null 2>&1)
}
step "checking the built libraries in $deps"
if valid "$deps"; then
  done_step "checking the built libraries"
  exit 0
fi
[ -e "$deps" ] && echo "web-setup: $deps is not this recipe's or does not match its checksums: rebuilding" >&2
# A copy kept outside the work tree between runs (a fresh clone, CI), one directory per recipe so
# that trees on an older or newer recipe keep theirs; "" turns it off.
recipe_key="$(printf '%s' "$recipe" | sha256sum | cut -c1-12)"
cache="${HELI_WEB_DEPS_CACHE-${XDG_CACHE_HOME:-$HOME/.cache}/heli-rescue/web-deps-$recipe_key}"
if [ -n "$cache" ] && [ "$cache" != "$deps" ] && valid "$cache"; then
  step "taking the libraries from the checked cache $cache"
  rm -rf "$deps" "$deps.tmp.$$"
  mkdir -p "$(dirname "$deps")"
  cp -a "$cache" "$deps.tmp.$$" && mv "$deps.tmp.$$" "$deps"
  if valid "$deps"; then
    done_step "taking the libraries from the cache"
    exit 0
  fi
  echo "web-setup: the copy from $cache does not check out: rebuilding" >&2
fi
stamp="$deps/recipe"

rm -rf "$deps"
mkdir -p "$deps/src" "$deps/prefix"
prefix="$deps/prefix"

step "downloading and unpacking ${sources[*]}"
(cd "$deps/src" && apt-get source -q "${sources[@]}" >/dev/null 2>"$deps/src/apt-source.log") || {
  cat "$deps/src/apt-source.log" >&2
  exit 1
}
done_step "downloading and unpacking"

export NODE_PATH=/usr/share/nodejs
srcdir() { find "$deps/src" -maxdepth 1 -mindepth 1 -type d -name "$1-*" | head -1; }
build() {  # name, source dir, cmake arguments…
  local name="$1" dir="$2"
  shift 2
  step "building $name"
  emcmake cmake -S "$dir" -B "$deps/build/$name" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" \
    -DBUILD_SHARED_LIBS=OFF "$@" >"$deps/build-$name.log" 2>&1 &&
    cmake --build "$deps/build/$name" -j "$jobs" >>"$deps/build-$name.log" 2>&1 &&
    cmake --install "$deps/build/$name" >>"$deps/build-$name.log" 2>&1 || {
    tail -40 "$deps/build-$name.log" >&2
    exit 1
  }
  done_step "building $name"
}

# zlib through its own configure script (Debian's source drops the Windows files its CMake names).
step "building zlib"
(cd "$(srcdir zlib)" && emconfigure ./configure --static --prefix="$prefix" && emmake make -j "$jobs" libz.a &&
  emmake make install) >"$deps/build-zlib.log" 2>&1 || {
  tail -40 "$deps/build-zlib.log" >&2
  exit 1
}
done_step "building zlib"
build libpng "$(srcdir libpng1.6)" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
  -DPNG_HARDWARE_OPTIMIZATIONS=OFF -DZLIB_ROOT="$prefix" -DZLIB_LIBRARY="$prefix/lib/libz.a" \
  -DZLIB_INCLUDE_DIR="$prefix/include" -DM_LIBRARY=""
# FreeType on the zlib above (its own copy would clash with it at link time).
build freetype "$(srcdir freetype)" -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON -DFT_DISABLE_BZIP2=ON \
  -DFT_DISABLE_PNG=ON -DFT_REQUIRE_ZLIB=ON -DZLIB_LIBRARY="$prefix/lib/libz.a" -DZLIB_INCLUDE_DIR="$prefix/include"
# Bullet as Debian builds it (single precision), with $bullet_flags above; only the three
# libraries the engine links are built, and installed by hand (its install step wants every
# library of the tree).
step "building bullet"
bullet_src="$(srcdir bullet)"
(emcmake cmake -S "$bullet_src" -B "$deps/build/bullet" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_C_FLAGS="$bullet_flags" -DCMAKE_CXX_FLAGS="$bullet_flags" \
  -DBUILD_SHARED_LIBS=OFF -DUSE_DOUBLE_PRECISION=OFF -DBUILD_BULLET3=OFF -DBUILD_EXTRAS=OFF \
  -DBUILD_BULLET2_DEMOS=OFF -DBUILD_OPENGL3_DEMOS=OFF -DBUILD_CPU_DEMOS=OFF -DBUILD_UNIT_TESTS=OFF \
  -DBUILD_PYBULLET=OFF -DBUILD_CLSOCKET=OFF -DBUILD_ENET=OFF &&
  cmake --build "$deps/build/bullet" -j "$jobs" --target LinearMath BulletCollision BulletDynamics) \
  >"$deps/build-bullet.log" 2>&1 || {
  tail -40 "$deps/build-bullet.log" >&2
  exit 1
}
for lib in LinearMath BulletCollision BulletDynamics; do
  find "$deps/build/bullet" -name "lib$lib.a" -exec cp {} "$prefix/lib/" \;
  [ -f "$prefix/lib/lib$lib.a" ] || { echo "web-setup: bullet built no lib$lib.a" >&2; exit 1; }
done
mkdir -p "$prefix/include/bullet"
(cd "$bullet_src/src" && find . -name '*.h' -exec cp --parents {} "$prefix/include/bullet/" \;)
done_step "building bullet"

# The header-only libraries the engine uses, from Debian's own packages, linked in beside them so
# that the web build never searches the host's /usr/include (whose libc headers are not wasm's).
for h in glm nlohmann CLI fmt spdlog tweeny stb; do
  [ -e "/usr/include/$h" ] || { echo "web-setup: /usr/include/$h is missing" >&2; exit 1; }
  ln -sfn "/usr/include/$h" "$prefix/include/$h"
done

rm -rf "$deps/build" "$deps/src"
(cd "$deps" && find prefix -type f -print0 | sort -z | xargs -0 sha256sum >manifest.sha256)
printf '%s' "$recipe" >"$stamp"
echo "web-setup: libraries ready in $prefix" >&2
if [ -n "$cache" ] && [ "$cache" != "$deps" ]; then
  mkdir -p "$(dirname "$cache")" && rm -rf "$cache.tmp.$$" && cp -a "$deps" "$cache.tmp.$$" &&
    rm -rf "$cache" && mv "$cache.tmp.$$" "$cache" && echo "web-setup: kept a copy in $cache" >&2 ||
    echo "web-setup: could not keep a copy in $cache (the next fresh tree builds again)" >&2
fi

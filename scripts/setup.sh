#!/usr/bin/env bash
# Installs the Debian packages the project builds and runs with; does nothing when all are present.
set -euo pipefail
packages=(
  build-essential cmake ninja-build pkg-config clang libclang-rt-14-dev lld
  libglm-dev libbullet-dev libsdl2-dev libepoxy-dev libfreetype-dev libstb-dev
  nlohmann-json3-dev libspdlog-dev libfmt-dev libcli11-dev
  libgtest-dev libgmock-dev libbenchmark-dev libboost-dev libtweeny-dev
  xvfb xauth
  libgl1-mesa-dri libegl1 libegl-mesa0 libegl-dev libpng-dev
  fonts-league-spartan fonts-material-design-icons-iconfont
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}" >&2
  sudo_cmd=()
  [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -q || true
  "${sudo_cmd[@]}" apt-get install -y -q "${missing[@]}"
fi

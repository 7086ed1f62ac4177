#!/usr/bin/env bash
# Installs the Debian packages the project builds and runs with, and any
# more named on the command line (make format adds clang-format).
# Idempotent: only touches apt when a package is missing.
set -euo pipefail

PACKAGES=(
  build-essential cmake pkg-config
  libsdl2-dev libepoxy-dev libglm-dev libbullet-dev nlohmann-json3-dev
  libsqlite3-dev libspdlog-dev libfmt-dev libstb-dev
  libgtest-dev libgmock-dev libbenchmark-dev libopenal-dev
  libgl1-mesa-dri libegl-mesa0 libegl-dev libgles-dev fonts-dejavu-core
  clang-format
  "$@"
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "deps: all ${#PACKAGES[@]} packages present"
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null 2>&1; then SUDO="sudo"; else
    echo "deps: missing ${missing[*]} and not root (install them or run as root)" >&2
    exit 1
  fi
fi
echo "deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"

#!/usr/bin/env bash
# Installs every system package Quorvex builds, tests and runs with.
# Idempotent: when everything is present it only runs dpkg queries.
# Usage: scripts/setup.sh [--cjk]   (--cjk also installs the large CJK fonts)
set -euo pipefail

packages=(
  # build tools (python3 also checks the areas' include boundaries)
  build-essential cmake ninja-build ccache pkg-config git python3
  # engine dependencies
  libgumbo-dev libstb-dev libsdl2-dev libx11-dev libxkbcommon-dev libepoxy-dev zlib1g-dev pybind11-dev
  # tests, benchmarks, fuzzing
  libgtest-dev libgmock-dev libbenchmark-dev clang libclang-rt-14-dev libxtst-dev
  # headless GL: Xvfb with Mesa's software renderer
  xvfb xauth libgl1-mesa-dri libgl1 libglx-mesa0 mesa-utils
  # an input-method daemon with a Korean engine, for the end-to-end composition test
  ibus ibus-hangul
  # fonts: UI fonts that are compiled in, and the system fallbacks
  fonts-dejavu-core fonts-liberation2 fonts-noto-core fonts-roboto-unhinted fonts-jetbrains-mono
  # a decimal-comma locale, so tests can prove number reading and writing ignore the C locale
  locales
)
if [[ "${1:-}" == "--cjk" ]]; then packages+=(fonts-noto-cjk); fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
sudo=""
if [[ $(id -u) -ne 0 ]]; then sudo="sudo"; fi
if (( ${#missing[@]} > 0 )); then
  echo "setup: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
  $sudo localedef -i de_DE -f UTF-8 de_DE.UTF-8
fi

#!/usr/bin/env bash
# Installs what is missing, builds Quorvex and runs the demo program.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j "$(nproc)" --target quorvex_diagnostics
./build/examples/diagnostics/quorvex_diagnostics

#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs one for a bounded time.
# Usage: scripts/fuzz.sh <target> [seconds=60] [extra libFuzzer flags...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
target=${1:?usage: scripts/fuzz.sh <target> [seconds] [flags...]}
seconds=${2:-60}
shift; shift || true
bash scripts/setup.sh
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUORVEX_SANITIZE=ON \
  -DQUORVEX_FUZZ=ON -DQUORVEX_BUILD_TESTS=OFF -DQUORVEX_BUILD_BENCH=OFF -DQUORVEX_BUILD_EXAMPLES=OFF >/dev/null
cmake --build build-fuzz -j "$(nproc)" --target "$target"
corpus="fuzz/corpus-$target"
mkdir -p "$corpus"
seeds=()
[[ -d "fuzz/seeds/$target" ]] && seeds=("fuzz/seeds/$target")
exe=$(find build-fuzz/fuzz -type f -name "$target" -perm -u+x | head -n1)
"$exe" "$corpus" "${seeds[@]}" -max_total_time="$seconds" -rss_limit_mb=4096 "$@"

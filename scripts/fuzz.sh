#!/usr/bin/env bash
# Builds every libFuzzer target with the packaged clang 14 (AddressSanitizer and
# UndefinedBehaviorSanitizer on), then runs one target, or each in turn, for a bounded time.
# Usage: scripts/fuzz.sh <target|all> [seconds=60] [extra libFuzzer flags...]
#   scripts/fuzz.sh all 10      builds everything and runs every target for 10 s
#   scripts/fuzz.sh list        builds everything and names the targets
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
what=${1:?usage: scripts/fuzz.sh <target|all|list> [seconds] [flags...]}
seconds=${2:-60}
shift; shift || true
bash scripts/setup.sh
export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/ccache}

CC=clang-14 CXX=clang++-14 cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUORVEX_SANITIZE=ON \
  -DQUORVEX_FUZZ=ON -DQUORVEX_BUILD_TESTS=OFF -DQUORVEX_BUILD_BENCH=OFF -DQUORVEX_BUILD_EXAMPLES=OFF >/dev/null
# Every fuzz target, so a change that breaks any of them shows up whichever one is run.
cmake --build build-fuzz -j "${JOBS:-$(nproc)}" --target quorvex_fuzzers

mapfile -t targets < <(find build-fuzz/fuzz -type f -perm -u+x -name 'fuzz_*' -printf '%f\n' | sort)
if [[ "$what" == "list" ]]; then
  printf '%s\n' "${targets[@]}"
  exit 0
fi

# Targets that load whole documents per run: short inputs, and libFuzzer's entropic schedule
# off, whose cost grows with the tens of thousands of features such a run touches (it took more
# than half the time of each run). Flags given on the command line come later and win.
target_defaults() {
  case "$1" in
    fuzz_layout | fuzz_view | fuzz_app_events | fuzz_app_extremes | fuzz_app_reentry) echo "-max_len=2048 -entropic=0" ;;
  esac
}

run_target() {
  local target=$1; shift
  local exe corpus seeds=()
  exe=$(find build-fuzz/fuzz -type f -perm -u+x -name "$target" | head -n1)
  if [[ -z "$exe" ]]; then
    echo "fuzz: no target '$target'; targets: ${targets[*]}" >&2
    return 2
  fi
  corpus="fuzz/corpus-$target"
  mkdir -p "$corpus"
  [[ -d "fuzz/seeds/$target" ]] && seeds=("fuzz/seeds/$target")
  echo "fuzz: $target for ${seconds}s"
  "$exe" "$corpus" "${seeds[@]}" -max_total_time="$seconds" -rss_limit_mb=4096 $(target_defaults "$target") "$@"
}

if [[ "$what" == "all" ]]; then
  for t in "${targets[@]}"; do run_target "$t" "$@"; done
else
  run_target "$what" "$@"
fi

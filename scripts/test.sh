#!/usr/bin/env bash
# Installs what is missing, builds Quorvex twice (optimised, and with AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs every test under both. Starts Xvfb when no display is set.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/setup.sh --cjk  # the CJK fallback faces are under test too

jobs=$(nproc)
export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/ccache}

xvfb_pid=""
cleanup() { [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null || true; }
trap cleanup EXIT
if [[ -z "${DISPLAY:-}" ]]; then
  for n in $(seq 90 120); do
    if [[ ! -e /tmp/.X11-unix/X$n && ! -e /tmp/.X$n-lock ]]; then
      Xvfb ":$n" -screen 0 1280x1024x24 +extension GLX -nolisten tcp >/dev/null 2>&1 &
      xvfb_pid=$!
      export DISPLAY=":$n"
      for _ in $(seq 50); do [[ -e /tmp/.X11-unix/X$n ]] && break; sleep 0.1; done
      break
    fi
  done
fi
export LIBGL_ALWAYS_SOFTWARE=1

run_config() {
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
  (cd "$dir" && ctest --output-on-failure -j "$jobs" --timeout 600)
}

run_config build -DCMAKE_BUILD_TYPE=Release
# System libraries behind the window layer keep some memory for the life of the process.
lsan_opts="detect_leaks=1"
[[ -f tests/support/lsan.supp ]] && lsan_opts+=":suppressions=$root/tests/support/lsan.supp"
export LSAN_OPTIONS=${LSAN_OPTIONS:-$lsan_opts}
# The GL driver's shader-cache thread, still writing when the leak check stops the process's
# threads at exit, can crash the checker itself: no shader cache for the sanitizer pass.
export MESA_SHADER_CACHE_DISABLE=${MESA_SHADER_CACHE_DISABLE:-true}
# The same for the software rasterizer's worker threads: it draws on the calling thread instead.
export LP_NUM_THREADS=${LP_NUM_THREADS:-0}
# The leak checker tracks the dynamic TLS of libraries loaded at run time (the GL driver's); an
# entry left stale by the driver's unloading now and then crashes the checker at exit. The TLS of
# the programs and the libraries they start with is still scanned.
# Benchmarks and examples are not tests; the sanitizer pass skips them to save build time.
ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:intercept_tls_get_addr=0} UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1} \
  run_config build-asan -DCMAKE_BUILD_TYPE=Debug -DQUORVEX_SANITIZE=ON -DQUORVEX_BUILD_BENCH=OFF -DQUORVEX_BUILD_EXAMPLES=OFF

#!/usr/bin/env bash
# Installs what is missing, builds the demo application and runs it: in a window when there is a
# display, otherwise on a private Xvfb display, rendering its first frame to build/demo.png.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j "$(nproc)" --target quorvex_demo
demo=./build/examples/demo/quorvex_demo

if [[ -n "${DISPLAY:-}" ]]; then
  exec "$demo" "$@"
fi

# No display: start Xvfb on the first free display number and take a screenshot.
display=""
for n in $(seq 90 140); do
  if [[ ! -e /tmp/.X$n-lock && ! -e /tmp/.X11-unix/X$n ]]; then display=":$n"; break; fi
done
if [[ -z "$display" ]]; then echo "demo: no free X display number" >&2; exit 1; fi
Xvfb "$display" -screen 0 1280x1024x24 +extension GLX >/dev/null 2>&1 &
xvfb_pid=$!
trap 'kill "$xvfb_pid" 2>/dev/null || true' EXIT
for _ in $(seq 50); do
  [[ -e /tmp/.X11-unix/X${display#:} ]] && break
  sleep 0.1
done
DISPLAY="$display" LIBGL_ALWAYS_SOFTWARE=1 "$demo" "$@" --screenshot build/demo.png
echo "demo: no display set, so the first frame was rendered on a private display to $root/build/demo.png"

#!/usr/bin/env bash
# Builds the Python module and runs the docking workspace example (examples/python/workspace.py):
# in a window when there is a display, otherwise on a private Xvfb display for a few frames.
# Extra arguments go to the script (for example --frames 100 or --check).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j "$(nproc)" --target quorvex_python_module
python=$(sed -n 's/^QUORVEX_PYTHON_EXECUTABLE:INTERNAL=//p' build/CMakeCache.txt)
export PYTHONPATH="$root/build/python${PYTHONPATH:+:$PYTHONPATH}"
script=examples/python/workspace.py

if [[ -n "${DISPLAY:-}" ]]; then
  exec "${python:-python3}" "$script" "$@"
fi

# No display: a private Xvfb on the first free display number, for a few frames.
display=""
for n in $(seq 90 140); do
  if [[ ! -e /tmp/.X$n-lock && ! -e /tmp/.X11-unix/X$n ]]; then display=":$n"; break; fi
done
if [[ -z "$display" ]]; then echo "python-demo: no free X display number" >&2; exit 1; fi
Xvfb "$display" -screen 0 1280x1024x24 +extension GLX -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
trap 'kill "$xvfb_pid" 2>/dev/null || true' EXIT
for _ in $(seq 50); do
  [[ -e /tmp/.X11-unix/X${display#:} ]] && break
  sleep 0.1
done
if [[ $# -eq 0 ]]; then set -- --frames 120; fi
DISPLAY="$display" LIBGL_ALWAYS_SOFTWARE=1 "${python:-python3}" "$script" "$@"
echo "python-demo: no display set, so the workspace ran on a private display for a few frames"

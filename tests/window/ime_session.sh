#!/usr/bin/env bash
# Runs a test program with a real input-method daemon (ibus with its Korean engine) on a private
# session bus, in a throwaway home, on the current display. Exits 77 (skipped) when the daemon or
# the engine is not installed. Usage: ime_session.sh PROGRAM [ARGS...]
set -u
if ! command -v ibus-daemon >/dev/null || ! command -v dbus-daemon >/dev/null ||
   [[ ! -f /usr/share/ibus/component/hangul.xml ]]; then
  echo "ime_session: ibus-daemon with the hangul engine is not installed; skipped"
  exit 77
fi
home=$(mktemp -d)
export HOME=$home XDG_CONFIG_HOME=$home/config XDG_CACHE_HOME=$home/cache XDG_RUNTIME_DIR=$home/run
mkdir -p "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
export GSETTINGS_BACKEND=memory
bus_info=$(dbus-daemon --session --fork --nopidfile --print-address=1 --print-pid=1) || exit 1
export DBUS_SESSION_BUS_ADDRESS=$(sed -n 1p <<<"$bus_info")
bus_pid=$(sed -n 2p <<<"$bus_info")
ibus-daemon --panel=disable --xim=false --replace --daemonize 2>"$home/ibus.log"
cleanup() {
  ibus exit >/dev/null 2>&1
  kill "$bus_pid" 2>/dev/null
  rm -rf "$home"
}
trap cleanup EXIT
# The daemon announces itself on the bus; wait for it, and for the engine to be selected.
for _ in $(seq 300); do ibus engine hangul >/dev/null 2>&1 && [[ $(ibus engine 2>/dev/null) == hangul ]] && break; sleep 0.1; done
if [[ $(ibus engine 2>/dev/null) != hangul ]]; then
  echo "ime_session: the daemon did not start its hangul engine"; cat "$home/ibus.log"; exit 1
fi
export SDL_IM_MODULE=ibus QUORVEX_IME_SESSION=1
"$@"

#!/usr/bin/env bash
# Opens a page in a headless Chromium and prints what its script left in <pre id=out>, unescaped:
#   browser_output.sh <page url> <window width,height> [extra chromium flags ...]
# Shared by generate.sh and browser_timing.sh. Fails when the page left no such block.
set -euo pipefail
url=$1
window=$2
shift 2
profile=$(mktemp -d)
trap 'rm -rf "$profile"' EXIT
chromium --headless --no-sandbox --disable-gpu --disable-quic --no-first-run --disable-background-networking \
  --disable-component-update --disable-sync --user-data-dir="$profile" --window-size="$window" "$@" \
  --dump-dom "$url" 2>/dev/null |
  python3 -c '
import html, re, sys
match = re.search(r"<pre id=\"out\">(.*?)</pre>", sys.stdin.read(), re.S)
if not match:
    sys.exit("no output block in the dumped page")
sys.stdout.write(html.unescape(match.group(1)).strip() + "\n")
'

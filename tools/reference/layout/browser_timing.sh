#!/usr/bin/env bash
# Times a headless Chromium's layout of the layout benchmark's generated page (browser_timing.html)
# for the side-by-side figures of the layout benchmark (bench/layout). Prints median times in ms.
# Not run by the build or the tests.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
profile=$(mktemp -d)
trap 'rm -rf "$profile"' EXIT
chromium --headless --no-sandbox --disable-gpu --disable-quic --no-first-run --disable-background-networking \
  --disable-component-update --disable-sync --user-data-dir="$profile" --window-size=1100,800 \
  --dump-dom "file://$here/browser_timing.html" 2>/dev/null |
  python3 -c '
import html, re, sys
match = re.search(r"<pre id=\"out\">(.*?)</pre>", sys.stdin.read(), re.S)
sys.exit("no output block in the dumped page") if not match else print(html.unescape(match.group(1)))
'

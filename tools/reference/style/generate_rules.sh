#!/usr/bin/env bash
# Regenerates tests/data/style/chromium_rules_reference.tsv from rules_page.html with a headless
# Chromium. Not run by the build or the tests (CI has no browser); commit the result when it
# changes.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)
profile=$(mktemp -d)
trap 'rm -rf "$profile"' EXIT
chromium --headless --no-sandbox --disable-gpu --disable-quic --no-first-run --disable-background-networking \
  --disable-component-update --disable-sync --user-data-dir="$profile" --window-size=1400,1200 \
  --dump-dom "file://$here/rules_page.html" 2>/dev/null |
  python3 -c '
import html, re, sys
page = sys.stdin.read()
match = re.search(r"<pre id=\"out\">(.*?)</pre>", page, re.S)
if not match:
    sys.exit("no output block in the dumped page")
sys.stdout.write(html.unescape(match.group(1)) + "\n")
' >"$root/tests/data/style/chromium_rules_reference.tsv"
echo "wrote tests/data/style/chromium_rules_reference.tsv"

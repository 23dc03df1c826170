#!/usr/bin/env bash
# Regenerates the style engine's browser reference data with a headless Chromium:
#   generate.sh                  page.html       -> tests/data/style/chromium_reference.tsv
#   generate.sh rules            rules_page.html -> tests/data/style/chromium_rules_reference.tsv
# Not run by the build or the tests (CI has no browser); commit the result when it changes.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)
case "${1:-}" in
  "") page=page.html; output=chromium_reference.tsv ;;
  rules) page=rules_page.html; output=chromium_rules_reference.tsv ;;
  *) echo "usage: $0 [rules]" >&2; exit 2 ;;
esac
profile=$(mktemp -d)
trap 'rm -rf "$profile"' EXIT
chromium --headless --no-sandbox --disable-gpu --disable-quic --no-first-run --disable-background-networking \
  --disable-component-update --disable-sync --user-data-dir="$profile" --window-size=1000,500 \
  --dump-dom "file://$here/$page" 2>/dev/null |
  python3 -c '
import html, re, sys
page = sys.stdin.read()
match = re.search(r"<pre id=\"out\">(.*?)</pre>", page, re.S)
if not match:
    sys.exit("no output block in the dumped page")
sys.stdout.write(html.unescape(match.group(1)) + "\n")
' >"$root/tests/data/style/$output"
echo "wrote tests/data/style/$output"

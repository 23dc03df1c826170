#!/usr/bin/env bash
# Lays the layout reference pages out with a headless Chromium and writes the border box of every
# element under the body as test data:
#   generate.sh [page.html ...]    (default: every page in tests/data/layout/)
#     tests/data/layout/<name>.html -> tests/data/layout/<name>.tsv
# Each page is copied beside the Ahem font into a scratch folder, with measure.js and a style that
# hides the scroll bars appended; the page itself is what the layout tests load.
# Not run by the build or the tests (CI has no browser); commit the results when they change.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)
out="$root/tests/data/layout"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cp "$root/tests/data/fonts/Ahem.ttf" "$scratch/Ahem.ttf"

pages=("$@")
if [[ ${#pages[@]} -eq 0 ]]; then pages=("$out"/*.html); fi

for page in "${pages[@]}"; do
  name=$(basename "$page" .html)
  {
    cat "$page"
    echo '<style>::-webkit-scrollbar { display: none }</style>'
    echo '<script>'
    cat "$here/measure.js"
    echo '</script>'
  } >"$scratch/$name.html"
  "$here/browser_output.sh" "file://$scratch/$name.html" 800,600 --virtual-time-budget=5000 >"$out/$name.tsv"
  echo "wrote tests/data/layout/$name.tsv ($(($(wc -l <"$out/$name.tsv") - 1)) boxes)"
done

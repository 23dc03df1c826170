#!/usr/bin/env bash
# Lays the layout reference pages out with a headless Chromium and writes the border box of every
# element under the body as test data:
#   generate.sh [page.html ...]    (default: every page in tests/data/layout/)
#     tests/data/layout/<name>.html -> tests/data/layout/<name>.tsv
# Each page is copied beside the Ahem and Roboto fonts, the test images (as images/<file>) and the
# frameworks folder (for pages exported from a View) into a scratch folder, with measure.js and a
# style that hides the scroll bars appended; the page itself is what the layout tests load. A page that names a window
# ("<!-- reference window 1100,900 -->") is laid out in a window of that size (1100,900 gives a
# 1100 x 757 viewport); the others in an 800,600 one. Pages exported from a View are written by
# view_pages.py beside this script.
# Not run by the build or the tests (CI has no browser); commit the results when they change.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)
out="$root/tests/data/layout"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cp "$root/tests/data/fonts/Ahem.ttf" "$scratch/Ahem.ttf"
cp "$root/frameworks/fonts/Roboto-Regular.ttf" "$root/frameworks/fonts/Roboto-Bold.ttf" "$scratch/"
# Exported View pages link the framework's sheet (and through it its fonts) as frameworks/...
cp -r "$root/frameworks" "$scratch/frameworks"
# Pictures are linked as images/<file> from the test images.
mkdir "$scratch/images" && cp "$root"/tests/data/images/*.png "$scratch/images/"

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
  window=$(grep -o 'reference window [0-9]*,[0-9]*' "$page" | head -1 | cut -d' ' -f3 || true)
  "$here/browser_output.sh" "file://$scratch/$name.html" "${window:-800,600}" --virtual-time-budget=5000 >"$out/$name.tsv"
  echo "wrote tests/data/layout/$name.tsv ($(($(wc -l <"$out/$name.tsv") - 1)) boxes)"
done

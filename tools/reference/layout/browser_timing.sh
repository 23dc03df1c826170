#!/usr/bin/env bash
# Times a headless Chromium's layout of the layout benchmark's generated page (browser_timing.html)
# for the side-by-side figures of the layout benchmark (bench/layout). Prints median times in ms.
# Not run by the build or the tests.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
"$here/browser_output.sh" "file://$here/browser_timing.html" 1100,800

#!/usr/bin/env bash
# Times a headless Chromium on the side-by-side benchmark's pages (bench/document/
# side_by_side_page.hpp and theme_grid_page.hpp) and prints its figures as JSON, the file
# bench_side_by_side --chromium reads (committed as bench/data/chromium_speed.json):
#   chromium_timing.sh [bench_side_by_side binary] [sizes, default 1000,10000,100000] [runs, default 15]
#                      [extra chromium flags ...]
# The pages are written by the benchmark program itself, so both sides run the same markup;
# measure.js says what is timed. Not run by the build or the tests.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)
bench=${1:-$root/build/bench/document/bench_side_by_side}
sizes=${2:-1000,10000,100000}
runs=${3:-15}
shift $(($# < 3 ? $# : 3))
[[ -x "$bench" ]] || { echo "no benchmark program at $bench (build bench_side_by_side)" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for n in ${sizes//,/ }; do
  "$bench" --write-page "$n" "$work/page-$n.html"
  "$bench" --write-theme-page "$n" "$work/theme-$n.html"
done
python3 - "$work" "$sizes" "$runs" "$here/measure.js" <<'PY'
import json, sys
work, sizes, runs, script = sys.argv[1:]
def pages(kind):
    text = {n: open(f"{work}/{kind}-{n}.html", encoding="utf-8").read() for n in sizes.split(",")}
    # "</" inside a script's string would end the script element early.
    return json.dumps(text).replace("</", "<\\/")
with open(f"{work}/measure.html", "w", encoding="utf-8") as out:
    out.write("<!doctype html><html><head><meta charset=utf-8></head><body><script>\n")
    out.write(f"const kRuns = {int(runs)};\nconst kPages = {pages('page')};\nconst kThemePages = {pages('theme')};\n")
    out.write(open(script, encoding="utf-8").read())
    out.write("\n</script></body></html>\n")
PY
# The renderer keeps its priority and timers while it works (nothing is ever shown headless).
"$root/tools/reference/layout/browser_output.sh" "file://$work/measure.html" 1400,1000 \
  --disable-renderer-backgrounding --disable-background-timer-throttling --disable-backgrounding-occluded-windows "$@" \
  >"$work/out.txt"
load=$(cut -d' ' -f1-3 /proc/loadavg)
version=$(chromium --version 2>/dev/null | head -1)
python3 - "$work/out.txt" "$version" "$runs" "$load" "$*" <<'PY'
import datetime, json, sys
path, version, runs, load, flags = sys.argv[1:]
figures, elements, theme_elements = {}, {}, {}
for line in open(path, encoding="utf-8"):
    key, value = line.rstrip("\n").split("\t")
    if key.startswith("elements/"):
        elements[key.split("/")[1]] = int(value)
    elif key.startswith("theme_elements/"):
        theme_elements[key.split("/")[1]] = int(value)
    else:
        figures[key] = float(value)
print(json.dumps({
    "browser": version,
    "date": datetime.datetime.now(datetime.timezone.utc).strftime("%Y-%m-%d %H:%M UTC"),
    "viewport": "1280x800",
    "load_average": load,  # the machine's 1, 5 and 15 minute loads after the run
    "extra_flags": flags,
    "runs": int(runs),
    "statistic": "median of the runs",
    "elements": elements,
    "theme_elements": theme_elements,
    "figures_ms": figures,
}, indent=2))
PY

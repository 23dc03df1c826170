#!/usr/bin/env bash
# Rebuilds the Pellax framework files under frameworks/ (stylesheet, icon font, UI fonts) from
# tools/pellax/. Only needed when those sources change: the results are committed, so building
# and testing the library need none of the tools used here.
#
#   scripts/build-pellax-assets.sh [css|icons|fonts|all]     (default: all)
#
# css needs only python3. icons and fonts need Debian's python3-fonttools (apt-get install
# python3-fonttools; deliberately not in setup.sh) and fonts also npm, which fetches the pinned
# IBM Plex Sans web-font package into a scratch folder outside the tree. JetBrains Mono comes
# from Debian's fonts-jetbrains-mono (installed by setup.sh).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
step=${1:-all}
plex_package="@fontsource/ibm-plex-sans@5.3.0"
# fontTools lives in the system interpreter's packages.
py=/usr/bin/python3

need_fonttools() {
  if ! "$py" -c "import fontTools" 2>/dev/null; then
    echo "build-pellax-assets: $py has no fontTools; install Debian's python3-fonttools" >&2
    exit 1
  fi
}

build_fonts() {
  need_fonttools
  command -v npm >/dev/null || { echo "build-pellax-assets: npm is needed to fetch $plex_package" >&2; exit 1; }
  scratch=$(mktemp -d)
  trap 'rm -rf "$scratch"' EXIT
  (cd "$scratch" && npm pack --silent "$plex_package" >/dev/null && tar xzf ./*.tgz)
  cp "$scratch/package/LICENSE" "$root/frameworks/fonts/LICENSE-IBM-Plex-Sans.txt"
  "$py" "$root/tools/pellax/build_assets.py" fonts --plex "$scratch/package/files"
}

case "$step" in
  css) "$py" "$root/tools/pellax/build_assets.py" css ;;
  icons) need_fonttools; "$py" "$root/tools/pellax/build_assets.py" icons ;;
  fonts) build_fonts ;;
  all)
    build_fonts
    "$py" "$root/tools/pellax/build_assets.py" icons
    "$py" "$root/tools/pellax/build_assets.py" css
    ;;
  *) echo "usage: scripts/build-pellax-assets.sh [css|icons|fonts|all]" >&2; exit 2 ;;
esac

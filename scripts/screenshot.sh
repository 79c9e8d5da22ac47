#!/usr/bin/env bash
# Redoes the README's pictures, the same on every run:
#   window   docs/screenshot.png and docs/screenshot-1366x768.png: the window after a preview,
#            under a virtual X server of 1280 × 900 pixels, where it has its full size, and of
#            1366 × 768, where it is lower
#   layouts  docs/layouts.png: the classic and the modern combined code in a shop page with a
#            DOCTYPE, drawn by Qt WebEngine under a virtual X server
#   page     docs/page.png: the page pelmora.html in headless Chromium after a preview
#   all      all of them (the default)
# Usage: scripts/screenshot.sh [window|layouts|page|all]...
set -euo pipefail
cd "$(dirname "$0")/.."

usage() { echo "usage: $0 [window|layouts|page|all]..." >&2; exit 2; }

window=false layouts=false page=false
for picture in "${@:-all}"; do
  case "$picture" in
    window) window=true ;;
    layouts) layouts=true ;;
    page) page=true ;;
    all) window=true layouts=true page=true ;;
    *) usage ;;
  esac
done

tasks=()
if $window || $layouts; then tasks+=(screenshot); fi
if $page; then tasks+=(page); fi
scripts/install-deps.sh "${tasks[@]}"

# The window and the layouts: programs of the release build, drawn in a clean environment with
# only the fonts that install-deps.sh installs, so that no desktop theme, scale, locale or font of
# this machine reaches the picture.
sandbox=()
[[ $(id -u) -eq 0 ]] && sandbox=(QTWEBENGINE_DISABLE_SANDBOX=1)
draw() {  # SCREEN PROGRAM PICTURE
  env -i PATH="$PATH" HOME="$HOME" LC_ALL=C.UTF-8 FONTCONFIG_FILE="$PWD/docs/screenshot/fonts.conf" "${sandbox[@]}" \
    xvfb-run -a -s "-screen 0 $1x24 -dpi 96" "build-release/docs/screenshot/$2" "$3"
  echo "wrote $3"
}

programs=()
if $window; then programs+=(pelmora-screenshot); fi
if $layouts; then programs+=(pelmora-layouts-picture); fi
if [[ ${#programs[@]} -gt 0 ]]; then
  cmake --preset release >/dev/null
  cmake --build --preset release --parallel "$(nproc)" --target "${programs[@]}"
fi
if $window; then
  draw 1280x900 pelmora-screenshot docs/screenshot.png
  draw 1366x768 pelmora-screenshot docs/screenshot-1366x768.png
fi
if $layouts; then
  draw 1280x900 pelmora-layouts-picture docs/layouts.png
fi

if $page; then
  scripts/build-web.sh
  (cd tests/web && npm ci --no-audit --no-fund --loglevel=error)
  node tests/web/screenshot.js docs/page.png
  echo "wrote docs/page.png"
fi

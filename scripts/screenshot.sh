#!/usr/bin/env bash
# Redoes docs/screenshot.png and docs/screenshot-1366x768.png: the window after a preview, under a
# virtual X server of 1280 × 900 pixels, where it has its full size, and of 1366 × 768, where it
# is lower.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh screenshot
cmake --preset release >/dev/null
cmake --build --preset release --parallel "$(nproc)" --target pelmora-screenshot
sandbox=()
[[ $(id -u) -eq 0 ]] && sandbox=(QTWEBENGINE_DISABLE_SANDBOX=1)
# A clean environment and only the fonts that install-deps.sh installs: no desktop theme, scale,
# locale or font of this machine reaches the picture.
for picture in screenshot:1280x900 screenshot-1366x768:1366x768; do
  env -i PATH="$PATH" HOME="$HOME" LC_ALL=C.UTF-8 FONTCONFIG_FILE="$PWD/docs/screenshot/fonts.conf" "${sandbox[@]}" \
    xvfb-run -a -s "-screen 0 ${picture#*:}x24 -dpi 96" build-release/docs/screenshot/pelmora-screenshot "docs/${picture%%:*}.png"
  echo "wrote docs/${picture%%:*}.png"
done

#!/usr/bin/env bash
# Redoes docs/page.png: the page pelmora.html in headless Chromium after a preview.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh page
scripts/build-web.sh
(cd tests/web && npm ci --no-audit --no-fund --loglevel=error)
node tests/web/screenshot.js docs/page.png
echo "wrote docs/page.png"

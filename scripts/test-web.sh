#!/usr/bin/env bash
# Tests the page: its module against the native pelmora-gen under Node.js, and the page itself
# opened from disk in Chromium, Firefox and WebKitGTK. Needs build-web/ (scripts/build-web.sh) and
# build-dev/'s pelmora-gen; installs the locked test drivers into tests/web/node_modules.
set -euo pipefail
cd "$(dirname "$0")/../tests/web"
../../scripts/install-deps.sh test
npm ci --no-audit --no-fund --loglevel=error
export PELMORA_GEN=${PELMORA_GEN:-$PWD/../../build-dev/cli/pelmora-gen}
node --test binding.test.js page.test.js webkit.test.js

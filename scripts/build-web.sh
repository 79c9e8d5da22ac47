#!/usr/bin/env bash
# Builds the page pelmora.html (the web preset, build-web/): the code generation in WebAssembly
# with Debian's emscripten, the window's panel and the page's script, all in one file.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh web
cmake --preset web
cmake --build --preset web --parallel "$(nproc)"
ls -l build-web/pelmora.html

#!/usr/bin/env bash
# Builds the Debian package into build/.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh test
cmake -S . -B build
cmake --build build --parallel "$(nproc)"
(cd build && cpack -G DEB)
ls build/pelmora_*.deb

#!/usr/bin/env bash
# Builds the program and starts its window.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh run
cmake -S . -B build -DPELMORA_TESTS=OFF -DPELMORA_BENCH=OFF
cmake --build build --parallel "$(nproc)" --target pelmora
# The browser engine's sandbox cannot start as root; the engine then refuses to run at all.
[[ $(id -u) -ne 0 ]] || export QTWEBENGINE_DISABLE_SANDBOX=1
exec build/app/pelmora "$@"

#!/usr/bin/env bash
# Builds the program and starts its window.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh run
cmake -S . -B build -DPELMORA_TESTS=OFF -DPELMORA_BENCH=OFF
cmake --build build --parallel "$(nproc)" --target pelmora
exec build/app/pelmora "$@"

#!/usr/bin/env bash
# Configures and builds build-asan-fuzz/ (the asan-fuzz preset): the code generation,
# pelmora-gen, their tests and the fuzz targets, compiled with clang under AddressSanitizer and
# UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh fuzz
cmake --preset asan-fuzz
cmake --build --preset asan-fuzz --parallel "$(nproc)"

#!/usr/bin/env bash
# Builds everything and runs all tests.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh test
cmake -S . -B build -DPELMORA_GUI=ON -DPELMORA_TESTS=ON -DPELMORA_BENCH=ON
cmake --build build --parallel "$(nproc)"
ctest --test-dir build --output-on-failure --parallel "$(nproc)"

# The code generation and pelmora-gen again under AddressSanitizer (leaks included) and
# UndefinedBehaviorSanitizer, with short runs of every fuzz target.
scripts/build-asan.sh
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --test-dir build-asan --output-on-failure --parallel "$(nproc)"

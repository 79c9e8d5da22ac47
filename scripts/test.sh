#!/usr/bin/env bash
# Builds everything and runs all tests: the dev workflow (build-dev/), then the code generation
# and pelmora-gen again under AddressSanitizer (leaks included) and UndefinedBehaviorSanitizer,
# with short runs of every fuzz target (the asan-fuzz workflow, build-asan-fuzz/).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh test
export CMAKE_BUILD_PARALLEL_LEVEL="$(nproc)" CTEST_PARALLEL_LEVEL="$(nproc)"
cmake --workflow --preset dev
cmake --workflow --preset asan-fuzz

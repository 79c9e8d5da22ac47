#!/usr/bin/env bash
# Builds everything and runs all tests: the page (build-web/, which the package holds), the dev
# workflow (build-dev/), the page in browsers, then the code generation and pelmora-gen again
# under AddressSanitizer (leaks included) and UndefinedBehaviorSanitizer, with short runs of every
# fuzz target (the asan-fuzz workflow, build-asan-fuzz/).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh test
export CMAKE_BUILD_PARALLEL_LEVEL="$(nproc)" CTEST_PARALLEL_LEVEL="$(nproc)"
scripts/build-web.sh
cmake --workflow --preset dev
scripts/test-web.sh
cmake --workflow --preset asan-fuzz

#!/usr/bin/env bash
# Builds everything and runs all tests: the page (build-web/, which the package holds), the dev
# preset (build-dev/), the page in browsers, then the code generation and pelmora-gen again under
# AddressSanitizer (leaks included) and UndefinedBehaviorSanitizer, with short runs of every fuzz
# target (the asan-fuzz preset, build-asan-fuzz/).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh test
scripts/build-web.sh
cmake --preset dev
cmake --build --preset dev --parallel "$(nproc)"
ctest --preset dev --parallel "$(nproc)"
scripts/test-web.sh

scripts/build-asan.sh
ctest --preset asan-fuzz --parallel "$(nproc)"

#!/usr/bin/env bash
# Configures and builds build-asan/: the code generation, pelmora-gen, their tests and the fuzz
# targets, compiled with clang under AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build-asan -DCMAKE_CXX_COMPILER=clang++ -DPELMORA_GUI=OFF -DPELMORA_BENCH=OFF \
      -DPELMORA_SANITIZE=address,undefined -DPELMORA_FUZZ=ON
cmake --build build-asan --parallel "$(nproc)"

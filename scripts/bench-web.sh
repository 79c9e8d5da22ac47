#!/usr/bin/env bash
# Builds the page and its generation benchmark (build-web/) and the native pelmora-bench
# (build-bench/), then measures the page side by side in one run of headless Chromium.
# Usage: scripts/bench-web.sh        (RUNS=n sets the runs per figure, default 9)
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh bench page
scripts/build-web.sh
cmake --build --preset web --target pelmora_generation_bench
cmake --preset bench >/dev/null
cmake --build --preset bench --parallel "$(nproc)" --target pelmora-bench
(cd tests/web && npm ci --no-audit --no-fund --loglevel=error)
echo "Machine: $(nproc) CPUs, load average $(cut -d' ' -f1-3 /proc/loadavg)"
node tests/web/bench.js
echo "Load average after the run: $(cut -d' ' -f1-3 /proc/loadavg)"

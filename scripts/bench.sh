#!/usr/bin/env bash
# Builds the benchmarks (the bench preset, in build-bench/) and runs them: the code generation against the
# cost of copying its output and how it scales, then the main window against a bare browser window.
# Every target is a ratio of two figures measured side by side in the same run.
# Usage: scripts/bench.sh            (JOBS=n sets the build's parallelism, default nproc)
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh bench

build=build-bench
cmake --preset bench >/dev/null
cmake --build --preset bench --parallel "${JOBS:-$(nproc)}"

results=$(mktemp -d)
trap 'rm -rf "$results"' EXIT

# Ratios from the JSON of pelmora-bench: medians of the repetitions' CPU times.
report() {
  jq -r --arg note "$2" '
    def fixed($digits): (. * pow(10; $digits) | round) / pow(10; $digits);
    def verdict($ratio; $limit): "\($ratio | fixed(2))x (target <= \($limit)x: \(if $ratio <= $limit then "met" else "missed" end))";
    def median($name): .benchmarks[] | select(.run_name == $name and .aggregate_name == "median");
    def aggregate($name; $kind): .benchmarks[] | select(.run_name == $name and .aggregate_name == $kind);
    def family($name; $counter; $unit):
      ([.benchmarks[] | select(.aggregate_name == "median" and (.run_name | startswith($name + "/")))
        | {n: (.run_name | split("/")[1] | tonumber), ns: (.[$counter] * 1e9)}] | sort_by(.n)) as $runs
      | if ($runs | length) == 0 then empty else
          "  \($name): fitted O(\(aggregate($name; "BigO").big_o)), RMS \(aggregate($name; "RMS").rms * 100 | round)%;"
          + " \($runs[0].ns | fixed(3)) ns per \($unit) at N=\($runs[0].n), \($runs[-1].ns | fixed(3)) ns at N=\($runs[-1].n):"
          + " \(verdict($runs[-1].ns / $runs[0].ns; 1.3))"
        end;
    "Code generation, \($note):",
    ([median("BM_GenerateAll"), median("BM_CopyOutputBytes")] | if length == 2 then
      "  BM_GenerateAll / BM_CopyOutputBytes (\(.[0].output_bytes) bytes): \(.[0].cpu_time | round) ns / \(.[1].cpu_time | round) ns = \(verdict(.[0].cpu_time / .[1].cpu_time; 4))"
      else empty end),
    family("BM_PreviewPage_CustomCode"; "time_per_byte"; "byte"),
    family("BM_HotWordsBlock_Words"; "time_per_word"; "word")
  ' "$1"
}

codegen_bench() {
  "$build/bench/pelmora-bench" --benchmark_repetitions=5 \
    --benchmark_report_aggregates_only=true --benchmark_out_format=json "$@"
}

echo "Machine: $(nproc) CPUs, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//'), load average $(cut -d' ' -f1-3 /proc/loadavg)"
codegen_bench --benchmark_out="$results/codegen.json"
"$build/bench/pelmora-window-bench"
echo
report "$results/codegen.json" "glibc's default allocator settings"
echo "Load average after the run: $(cut -d' ' -f1-3 /proc/loadavg)"

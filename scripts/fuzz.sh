#!/usr/bin/env bash
# Fuzzes each target for longer, one after another, in the sanitizer build.
# Usage: scripts/fuzz.sh [SECONDS] [TARGET...]
#   SECONDS per target, 300 by default; TARGETs among those fuzz/CMakeLists.txt declares, all by
#   default.
# Each target's grown corpus is kept in build-asan-fuzz/fuzz/corpus-TARGET/ for the next run,
# its log in build-asan-fuzz/fuzz/TARGET.log; an input that breaks a property is written to
# build-asan-fuzz/fuzz/artifacts/ (replay it with build-asan-fuzz/fuzz/fuzz_TARGET FILE).
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=300
if [[ $# -gt 0 && "$1" =~ ^[0-9] ]]; then
  [[ "$1" =~ ^[1-9][0-9]*$ ]] || { echo "usage: $0 [SECONDS] [TARGET...]" >&2; exit 2; }
  seconds=$1
  shift
fi

scripts/build-asan.sh

out=build-asan-fuzz/fuzz
# The targets and their input limits, as the build declares them.
all_targets=()
declare -A max_len=()
while read -r name limit; do
  all_targets+=("$name")
  max_len[$name]=$limit
done < "$out/targets.txt"

targets=("$@")
[[ ${#targets[@]} -gt 0 ]] || targets=("${all_targets[@]}")
for target in "${targets[@]}"; do
  [[ -v "max_len[$target]" ]] || { echo "usage: $0 [SECONDS] [TARGET...]   (TARGET: ${all_targets[*]})" >&2; exit 2; }
done

mkdir -p "$out/artifacts"
failed=()
for target in "${targets[@]}"; do
  mkdir -p "$out/corpus-$target"
  echo "fuzz_$target: ${seconds}s, log in $out/$target.log"
  if ASAN_OPTIONS=detect_leaks=1 "$out/fuzz_$target" -max_total_time="$seconds" \
       -max_len="${max_len[$target]}" -print_final_stats=1 -artifact_prefix="$out/artifacts/$target-" \
       "$out/corpus-$target" "fuzz/corpus/$target" \
       >"$out/$target.log" 2>&1; then
    grep -E '^stat::number_of_executed_units' "$out/$target.log"
  else
    tail -n 30 "$out/$target.log"
    failed+=("$target")
  fi
done
if [[ ${#failed[@]} -gt 0 ]]; then
  echo "properties broken in: ${failed[*]}" >&2
  exit 1
fi

#!/usr/bin/env bash
# Runs one fuzz target.
#
#   run.sh smoke TARGET FUZZER SEEDS           the deterministic run of `make test`
#   run.sh campaign TARGET FUZZER SEEDS SECS   a campaign of SECS seconds (`make fuzz`)
#
# Both first replay the target's regression inputs (fuzz/regressions/TARGET).
# New inputs go to a scratch folder outside the repository: a fresh one for
# a smoke run, removed after it; $FUZZ_SCRATCH/TARGET for a campaign
# (default /tmp/brimlow-fuzz), kept so that the next campaign goes on from
# it. Findings (crash-*, leak-*, timeout-*, oom-*) land in fuzz-findings/
# of the current folder (smoke) or of the scratch folder (campaign).
set -euo pipefail
mode=$1
target=$2
fuzzer=$3
seeds=$4/$target
here=$(cd "$(dirname "$0")" && pwd)
regressions=$here/regressions/$target

# Memory and time limits: a declared huge size must be a finding, not a stall.
limits=(-rss_limit_mb=2048 -malloc_limit_mb=1024 -timeout=10)
case $target in
  block_road) extra=(-max_len=8192) ;;
  command_road) extra=(-max_len=2048 -dict="$here/dictionaries/command_road.dict") ;;
  struct_text) extra=(-max_len=4096 -dict="$here/dictionaries/struct_text.dict") ;;
  snapshot_file) extra=(-max_len=16384 -dict="$here/dictionaries/snapshot_file.dict") ;;
  model_file) extra=(-max_len=8192 -dict="$here/dictionaries/model_file.dict") ;;
  records) extra=(-max_len=8192 -dict="$here/dictionaries/records.dict") ;;
  fmu_state) extra=(-max_len=32768 -dict="$here/dictionaries/snapshot_file.dict") ;;
  *) extra=() ;;
esac
# A fixed number of runs per target, about 15 to 20 seconds each on a
# 15-core developer machine.
case $target in
  block_road) smoke_runs=2500 ;;
  command_road) smoke_runs=150000 ;;
  struct_text) smoke_runs=40000 ;;
  snapshot_file) smoke_runs=2000 ;;
  model_file) smoke_runs=60000 ;;
  records) smoke_runs=20000 ;;
  fmu_state) smoke_runs=30000 ;;
  *) smoke_runs=10000 ;;
esac

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

# A target may have no regression inputs yet (git keeps no empty folder).
corpora=()
[ -d "$regressions" ] && corpora=("$regressions")
mapfile -t kept < <(find "$regressions" -type f ! -name '.*' 2>/dev/null | sort)
if [ ${#kept[@]} -gt 0 ]; then
  echo "== $target: replaying ${#kept[@]} regression inputs"
  "$fuzzer" "${limits[@]}" "${kept[@]}"
fi

scratch_root=${FUZZ_SCRATCH:-/tmp/brimlow-fuzz}
case $mode in
  smoke)
    findings=$PWD/fuzz-findings/$target
    mkdir -p "$findings"
    scratch=$(mktemp -d)
    trap 'rm -rf "$scratch"' EXIT
    echo "== $target: $smoke_runs runs from seed 1"
    "$fuzzer" "${limits[@]}" "${extra[@]}" -seed=1 -runs="$smoke_runs" -print_final_stats=1 \
      -artifact_prefix="$findings/" "$scratch" "$seeds" "${corpora[@]}"
    ;;
  campaign)
    seconds=$5
    scratch=$scratch_root/$target
    findings=$scratch_root/fuzz-findings/$target
    mkdir -p "$scratch" "$findings"
    echo "== $target: $seconds s, corpus in $scratch"
    "$fuzzer" "${limits[@]}" "${extra[@]}" -max_total_time="$seconds" -print_final_stats=1 \
      -artifact_prefix="$findings/" "$scratch" "$seeds" "${corpora[@]}"
    ;;
  *) echo "run.sh: unknown mode '$mode' (smoke or campaign)" >&2; exit 2 ;;
esac
rmdir "$findings" 2>/dev/null || true

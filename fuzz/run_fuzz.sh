#!/bin/sh
# Runs one fuzz target: first every file of its regression corpus, then the
# fuzzer itself for SECONDS from the seed corpus. Fails on a crash, a
# sanitizer report, an input that takes over 25 s, or an exit of the program
# under test (an internal failure exits with status 2). The limit finds hangs,
# not slowness: a small file may rightly make millions of entries (dates
# centuries apart), which takes seconds under the sanitizers while other
# targets load the machine; speed is the benches' job.
# Usage: run_fuzz.sh FUZZER SEEDS REGRESSIONS WORK SECONDS [DICTIONARY [SEED]]
# (SEED 0 or none: libFuzzer draws one.)
set -u
fuzzer=$1 seeds=$2 regressions=$3 work=$4 seconds=$5 dict=${6:-} seed=${7:-0}
rm -rf "$work"
mkdir -p "$work/corpus" "$work/artifacts"
export ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0:allocator_may_return_null=1"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-}:print_stacktrace=1:halt_on_error=1"
common="-timeout=25 -rss_limit_mb=3072 -artifact_prefix=$work/artifacts/"
status=0
if [ -d "$regressions" ] && [ -n "$(ls -A "$regressions" 2>/dev/null)" ]; then
  echo "== regression corpus $regressions"
  # shellcheck disable=SC2086
  "$fuzzer" $common "$regressions"/* || status=1
fi
[ -n "$dict" ] && common="$common -dict=$dict"
[ "$seed" != 0 ] && common="$common -seed=$seed"
echo "== fuzzing $seconds s from $seeds"
# -jobs/-workers stay at one process: the machine is shared.
# shellcheck disable=SC2086
"$fuzzer" $common -max_total_time="$seconds" -print_final_stats=1 "$work/corpus" "$seeds" || status=1
if [ -n "$(ls -A "$work/artifacts")" ]; then
  echo "inputs that failed: $work/artifacts"
  status=1
fi
exit $status

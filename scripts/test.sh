#!/usr/bin/env bash
# Builds three times (normal; AddressSanitizer + UndefinedBehaviorSanitizer;
# clang with libFuzzer and both sanitizers) and runs every test of the first
# two (the windowed ones beside the sanitizer run), then the fuzz targets for
# a bounded time (label fuzz; the seconds per target are the cache variable
# MOLV_FUZZ_SECONDS, 60 by default).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
jobs=$(nproc)
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DMOLV_WERROR=ON
cmake --build build -j "$jobs"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=None -DCMAKE_CXX_FLAGS=-O1 -DMOLV_SANITIZE=ON -DMOLV_BENCH=OFF
cmake --build build-asan -j "$jobs"
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=None -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_CXX_FLAGS=-O1 -DMOLV_FUZZ=ON
cmake --build build-fuzz -j "$jobs"
# Leaks fail the run. A sanitizer's own exit status (23) is one no test
# expects: with the default of 1, a report from a program that is meant to
# stop on an error (exit 1) would pass unseen.
san_env=(env ASAN_OPTIONS=detect_leaks=1:exitcode=23 UBSAN_OPTIONS=print_stacktrace=1:exitcode=23)
failed=()
# The failed tests of build, headless and windowed, gathered for the end,
# in the form of ctest's own list (number:name), read from each run's output
# (the two runs of build share its Testing folder).
build_failed=build/failed-tests.log
: >"$build_failed"
failed_of() {
  sed -n '/^The following tests FAILED:/,$ s/^[[:space:]]*\([0-9][0-9]*\) - \([^ ]*\) (.*/\1:\2/p' "$1"
}
# The windowed tests run mostly one at a time (one Xvfb session, whose
# activation they need to themselves): the headless tests of both builds,
# which start no window, go on beside them, so the longest of the three runs
# sets the time. Their output is shown once all have ended.
ctest --test-dir build -L gui -j "$jobs" --output-on-failure >build/gui-ctest.log 2>&1 &
gui_pid=$!
if ! ctest --test-dir build -LE gui -j "$jobs" --output-on-failure 2>&1 | tee build/headless-ctest.log; then
  failed+=(build)
  failed_of build/headless-ctest.log >>"$build_failed"
fi
"${san_env[@]}" ctest --test-dir build-asan -j "$jobs" --output-on-failure || failed+=(build-asan)
gui_status=0
wait "$gui_pid" || gui_status=$?
echo "==== windowed tests (label gui) of build"
cat build/gui-ctest.log
if [ "$gui_status" -ne 0 ]; then
  [ "${failed[0]:-}" = build ] || failed=(build "${failed[@]}")
  failed_of build/gui-ctest.log >>"$build_failed"
fi
[ -s "$build_failed" ] && cp "$build_failed" build/Testing/Temporary/LastTestsFailed.log
ctest --test-dir build-fuzz -L fuzz -j "$jobs" --output-on-failure || failed+=(build-fuzz)
[ ${#failed[@]} -eq 0 ] && exit 0

# A long run's log is read from its end: the failures come again there. The
# first few failed tests of each build run once more, one at a time, with
# their output (passing now says the failure depends on the load), and the
# list of every failed test ends the log.
set +e
for d in "${failed[@]}"; do
  names=$(cut -d: -f2- "$d/Testing/Temporary/LastTestsFailed.log" 2>/dev/null | head -n 5 | sed 's/[.[\*^$+?(){}|]/\\&/g' | paste -sd'|')
  [ -n "$names" ] || continue
  echo "==== $d: the first failed tests once more, alone"
  prefix=()
  [ "$d" = build-asan ] && prefix=("${san_env[@]}")
  "${prefix[@]}" ctest --test-dir "$d" -R "^($names)\$" --output-on-failure 2>&1 | tail -n 150
done
echo "==== Failed tests"
for d in "${failed[@]}"; do
  echo "$d:"
  sed 's/^/  /' "$d/Testing/Temporary/LastTestsFailed.log" 2>/dev/null | head -n 60
done
exit 1

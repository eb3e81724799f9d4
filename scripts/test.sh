#!/usr/bin/env bash
# Builds twice (normal, and AddressSanitizer + UndefinedBehaviorSanitizer) and runs every test in both.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
jobs=$(nproc)
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build -j "$jobs"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=None -DCMAKE_CXX_FLAGS=-O1 -DMOLV_SANITIZE=ON -DMOLV_BENCH=OFF
cmake --build build-asan -j "$jobs"
status=0
ctest --test-dir build -j "$jobs" --output-on-failure || status=1
# Leaks fail the run. A sanitizer's own exit status (23) is one no test
# expects: with the default of 1, a report from a program that is meant to
# stop on an error (exit 1) would pass unseen.
ASAN_OPTIONS=detect_leaks=1:exitcode=23 UBSAN_OPTIONS=print_stacktrace=1:exitcode=23 \
  ctest --test-dir build-asan -j "$jobs" --output-on-failure || status=1
exit $status

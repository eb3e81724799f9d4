#!/usr/bin/env bash
# Builds three times (normal; AddressSanitizer + UndefinedBehaviorSanitizer;
# clang with libFuzzer and both sanitizers) and runs every test of the first
# two, then the fuzz targets for a bounded time (label fuzz; the seconds per
# target are the cache variable MOLV_FUZZ_SECONDS, 60 by default).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
jobs=$(nproc)
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build -j "$jobs"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=None -DCMAKE_CXX_FLAGS=-O1 -DMOLV_SANITIZE=ON -DMOLV_BENCH=OFF
cmake --build build-asan -j "$jobs"
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=None -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_CXX_FLAGS=-O1 -DMOLV_FUZZ=ON
cmake --build build-fuzz -j "$jobs"
status=0
ctest --test-dir build -j "$jobs" --output-on-failure || status=1
# Leaks fail the run. A sanitizer's own exit status (23) is one no test
# expects: with the default of 1, a report from a program that is meant to
# stop on an error (exit 1) would pass unseen.
ASAN_OPTIONS=detect_leaks=1:exitcode=23 UBSAN_OPTIONS=print_stacktrace=1:exitcode=23 \
  ctest --test-dir build-asan -j "$jobs" --output-on-failure || status=1
ctest --test-dir build-fuzz -L fuzz -j "$jobs" --output-on-failure || status=1
exit $status

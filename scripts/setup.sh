#!/usr/bin/env bash
# Installs what is missing, builds, and runs the example program.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build
if [ -f examples/example.prg ]; then
  (cd examples && ../build/bin/molvw32 /RUN example.prg && cat example.OUT)
else
  build/bin/core_tests --gtest_brief=1
fi

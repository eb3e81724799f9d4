#!/usr/bin/env bash
# Installs what the build and the tests need on a fresh Debian machine.
set -euo pipefail
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
# libfmt-dev: its Dragonbox gives the shortest digits of a double (header-only use).
# libfast-float-dev: correctly rounded decimal text to double for the table readers (header-only use).
# gfortran brings libgfortran.a, for the static molvw32 (CMakeLists.txt); lld links
# it in the order of app/startup.order.
# clang and its compiler runtime (libFuzzer, the sanitizers) build fuzz/.
# python3 runs the benchmark workloads' data set-up in the bench.* tests.
# ghostscript renders the PostScript export in graphics.postscript_renders.
# unixodbc-dev (with libltdl-dev for the static program) and libsqliteodbc: DATA(FORMAT=ODBC) and its test.
# Wine (wine, wine64, wine64-tools for wineg++ and wrc, libwine-dev) builds the
# windowed program; xvfb and xauth give its gui tests a display,
# fonts-liberation the fonts it asks for and fonts-wine Wine's Marlett (the
# caption buttons' symbols); zlib1g-dev reads and writes the gui tests'
# screenshots.
pkgs=(g++ cmake ninja-build libgtest-dev libgmock-dev libbenchmark-dev liblapack-dev libblas-dev libboost-dev libfmt-dev libfast-float-dev gfortran lld clang libclang-rt-dev python3 ghostscript
      unixodbc-dev libltdl-dev libsqliteodbc
      wine wine64 wine64-tools libwine-dev xvfb xauth fonts-liberation fonts-wine zlib1g-dev)
missing=()
for p in "${pkgs[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  $SUDO apt-get update
  $SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
fi

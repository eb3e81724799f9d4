#!/bin/sh
# Makes the committed screenshots of the gui tests (tests/gui/screens/*.png)
# under the same session as the tests (tests/gui/session.sh: Xvfb 1024x768x24,
# the fonts of tests/gui/fonts.conf and fonts-wine), and notes beside them the
# versions they were made with. Run it after a change that alters what the windows
# show, from a built tree:
#   tests/gui/make_screenshots.sh [WINE-BUILD-DIR]     (default: build-wine)
# CI never runs it: the gui tests compare with what is committed.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(cd "$here/../.." && pwd)
dir=$(cd "${1:-$source_dir/build-wine}" && pwd)
tests=$dir/bin/molv_gui_tests.exe
[ -x "$tests" ] || { echo "no $tests: build first" >&2; exit 1; }
screens=$here/screens
mkdir -p "$screens"
session="sh $here/session.sh"
$session start "$dir"
trap '$session stop "$dir"' EXIT
cd "$dir"
MOLV_SCREENSHOT_WRITE=$screens $session run "$dir" "$tests" --gtest_filter='Screenshot.*'
# The interactive program's tiled windows: its tests run in order, each on
# what the one before left.
MOLV_SCREENSHOT_WRITE=$screens $session run "$dir" "$dir/bin/molv_gui_interactive_tests.exe"
{
  echo "Made by tests/gui/make_screenshots.sh under Xvfb 1024x768x24."
  echo "Wine: $(wine --version 2>/dev/null)"
  echo "fonts-liberation: $(dpkg-query -W -f '${Version}' fonts-liberation 2>/dev/null || echo unknown)"
  echo "fonts-wine: $(dpkg-query -W -f '${Version}' fonts-wine 2>/dev/null || echo unknown)"
  echo "Xvfb (xvfb): $(dpkg-query -W -f '${Version}' xvfb 2>/dev/null || echo unknown)"
} >"$screens/VERSIONS.txt"
ls -l "$screens"

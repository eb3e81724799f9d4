#!/bin/sh
# Writes app/startup.order: the code an empty program runs, by section, so
# that the static batch program's link puts it together (a start touches a
# few pages of code instead of one in every 64 KB of it). Run after a change
# to start-up or exit code; needs valgrind and a Release build in build/.
#   scripts/startup-order.sh [BUILD_DIR]
set -eu
cd "$(dirname "$0")/.."
build=${1:-build}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
echo "* Start-up and shut-down only." > "$work/empty.prg"
(cd "$work" && valgrind --tool=callgrind --demangle=no --callgrind-out-file="$work/cg" \
  "$OLDPWD/$build/bin/molvw32" /RUN empty.prg > /dev/null 2>&1)
{
  echo "# The sections an empty program runs, start to exit (scripts/startup-order.sh)."
  echo ".text.startup*"
  callgrind_annotate --threshold=100 "$work/cg" |
    sed -n 's/^ *[0-9,]* ([ 0-9.]*%)  ???:\([^ ]*\) .*/\1/p' |
    # A constructor or destructor is named by its complete-object alias; its
    # code lies in the base-object one's section.
    sed 's/^\(.*[CD]\)1\(E.*\)$/\11\2\n\12\2/' |
    sed 's/^/.text./'
} > app/startup.order
wc -l app/startup.order

#!/bin/sh
# The installed program finds its message file from any folder:
# cli_install.sh CMAKE BUILD_FOLDER SCRATCH_FOLDER
cmake=$1
build=$2
work=$3
molv=unused
. "$(dirname "$0")/cli_common.sh"

run install 0 "'$cmake' --install '$build' --prefix '$work/prefix'"
[ -x prefix/bin/molvw32 ] || fail "no prefix/bin/molvw32"
[ -f prefix/bin/molverrs.msg ] || fail "no prefix/bin/molverrs.msg"

# Run from another folder, with no message file there nor on the search path.
mkdir elsewhere
printf 'DISPLAY NOSUCH\n' >elsewhere/broken.prg
run elsewhere 1 "cd elsewhere && PATH=/usr/bin:/bin '$work/prefix/bin/molvw32' /RUN broken.prg"
has elsewhere/broken.OUT "## NOSUCH is not defined"
count elsewhere/broken.OUT "Unassigned" 0

finish

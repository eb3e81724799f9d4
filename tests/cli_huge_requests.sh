#!/bin/sh
# Arrays and series far beyond memory, under a 4 GB address-space limit, end
# with the numbered out-of-memory error (exit status 1), never a crash:
# cli_huge_requests.sh PROGRAM SCRATCH_FOLDER
# (Not run in the sanitizer build, whose shadow memory needs more address
# space than the limit allows.)
molv=$1
work=$2
. "$(dirname "$0")/cli_common.sh"

message="## Out of memory: request of"
printf 'DECLARE RECTANGULAR A\nDIMENSION A(2000000000,2000000000)\nDISPLAY "not reached"\n' >dimension.prg
printf 'DECLARE VECTOR V\nDIMENSION V(2000000000)\nDISPLAY "not reached"\n' >vector.prg
printf 'ALLOCATE 2000000000\nSET X = 1.0\nDISPLAY "not reached"\n' >allocate.prg
for prg in dimension vector allocate; do
  run "$prg" 1 "ulimit -v 4194304; '$molv' /RUN $prg.prg"
  count "$prg.OUT" "not reached" 0
done
# A request past any address space names the array asked for, on a line of its own.
count dimension.OUT "## Out of memory: an array of 2000000000 x 2000000000 elements cannot be made" 1
count dimension.OUT "2000000000)##" 0
count vector.OUT "$message" 1
count allocate.OUT "$message" 1

finish

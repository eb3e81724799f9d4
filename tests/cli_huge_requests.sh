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

# Counts from a range or a file header far past what the file holds, under
# 1 GB of address space: the values the file holds and error 1810 where the
# data end (or the file read as far as it goes), never out of memory.
/usr/bin/python3 - <<'EOP'
import struct
open("b288.bin", "wb").write(b"".join(struct.pack("<d", float(i)) for i in range(36)))
open("f288.txt", "w").write("".join("%8.2f%8.2f%8.2f\n" % (i, i + 0.5, i + 0.25) for i in range(11)) + "  11.00  11.50 ")
hdr = 'TABLE\n0,1\n""\nVECTORS\n0,2\n""\nTUPLES\n0,2147483647\n""\nDATA\n0,0\n""\n'
open("claims.dif", "w").write(hdr + '-1,0\nBOT\n1,0\n"A"\n1,0\n"B"\n-1,0\nBOT\n0,1\nV\n0,2\nV\n-1,0\nEOD\n')
EOP
printf 'OPEN DATA b288.bin\nDATA(FORMAT=BINARY,ORG=OBS) 1 2147483647 A B C\n' >binary.prg
printf 'OPEN DATA f288.txt\nDATA(FORMAT="(3F8.2)",ORG=OBS) 1 2147483647 A B C\n' >fortran.prg
printf 'OPEN DATA claims.dif\nDATA(FORMAT=DIF,ORG=OBS) /\nDISPLAY A(1) B(1)\n' >dif.prg
for prg in binary fortran; do
  run "$prg" 1 "ulimit -v 1000000; timeout 20 '$molv' /RUN $prg.prg"
  count "$prg.OUT" "## The data end early at line 13: A, 13" 1
  count "$prg.OUT" "$message" 0
done
run dif 1 "ulimit -v 1000000; timeout 20 '$molv' /RUN dif.prg"
count dif.OUT "## The data end early" 1
count dif.OUT "$message" 0
# An undated PORTABLE series that starts at entry 200,000,000: storage for
# its three values, not for the entries before them.
printf '\n\n\n X\n Undated Data From 200000000 To 200000002\n\n%s\n200000000     1.00000     2.00000     3.00000\n' \
  "===============================================================================" >late.por
printf 'ALLOCATE 5\nOPEN DATA late.por\nDATA(FORMAT=PORTABLE) / X\nDISPLAY X(200000002)\n' >late.prg
run late_start 0 "ulimit -v 1000000; timeout 20 '$molv' /RUN late.prg"
has late.OUT "      3.00000"

# A sheet of about 650 bytes (Excel BIFF2 and Lotus WK1): eight series over
# three days, and a date cell far down (row 65,533, the year 9999). Under a
# daily calendar the read refuses its dates (the three days are one year of
# the calendar they suggest) as it reaches them, with no storage made first
# for the entries up to 9999.
/usr/bin/python3 - <<'EOP'
import struct
def rec(t, b): return struct.pack("<HH", t, len(b)) + b
def sheet(name, bof, eof, label, num):
    out = bof + label(0, 0, "DATE") + b"".join(label(0, c, "S%d" % c) for c in range(1, 9))
    for i in range(3):
        out += label(i + 1, 0, "2020/01/%02d" % (i + 1)) + b"".join(num(i + 1, c, float(i + c)) for c in range(1, 9))
    open(name, "wb").write(out + label(65533, 0, "9999/12/31") + eof)
sheet("far.xls", rec(9, struct.pack("<HH", 2, 0x10)), rec(10, b""),
      lambda r, c, s: rec(4, struct.pack("<HH", r, c) + b"\0\0\0" + bytes([len(s)]) + s.encode()),
      lambda r, c, v: rec(3, struct.pack("<HH", r, c) + b"\0\0\0" + struct.pack("<d", v)))
sheet("far.wk1", rec(0, struct.pack("<H", 0x0406)), rec(1, b""),
      lambda r, c, s: rec(15, b"\xff" + struct.pack("<HH", c, r) + b"'" + s.encode() + b"\0"),
      lambda r, c, v: rec(14, b"\xff" + struct.pack("<HH", c, r) + struct.pack("<d", v)))
EOP
for sheet in xls wk1; do
  format=XLS
  [ $sheet = wk1 ] && format=WKS
  printf 'DISPLAY "before"\nCALENDAR(DAILY) 2020:1:1\nALLOCATE 2020:12:31\nOPEN DATA far.%s\nDATA(FORMAT=%s,ORG=OBS) /\n' $sheet $format >far_$sheet.prg
  run "far date, $sheet" 1 "ulimit -v 1000000; timeout 20 '$molv' /RUN far_$sheet.prg"
  count far_$sheet.OUT "## Expected a date, found Empty Cell at line 5" 1
  count far_$sheet.OUT "$message" 0
done

# A long run of blocks typed at top level keeps no memory of them: 40,000
# blocks of every kind run under 100 MB of address space.
/usr/bin/python3 - <<'EOP'
kinds = ["DO K=1,2\nCOMPUTE A = K\nEND DO\n", "DOFOR [REAL] R = 1.5 2.5\nCOMPUTE B = R\nEND DOFOR\n",
         "LOOP\nCOMPUTE N = N + 1\nBREAK\nEND LOOP\n", "{\nCOMPUTE J = 3\n}\n"]
open("blocks.prg", "w").write("DECLARE INTEGER N\n" + "".join(kinds) * 10000 + "DISPLAY N A B\n")
open("longblock.prg", "w").write('DISPLAY "before"\nDO K=1,2\n' + "COMPUTE A = K\n" * 400000 + 'END DO\nDISPLAY "not reached"\n')
EOP
run blocks 0 "ulimit -v 100000; '$molv' /RUN blocks.prg"
count blocks.OUT "10000 2       2.50000" 1
# Memory that runs out while a block is compiled ends the run with the
# out-of-memory error, the output up to it whole.
run longblock 1 "ulimit -v 25000; '$molv' /RUN longblock.prg"
has longblock.OUT "before"
count longblock.OUT "$message" 1
count longblock.OUT "not reached" 0
[ "$(tail -c 1 longblock.OUT | od -An -c | tr -d ' ')" = '\n' ] || fail "longblock.OUT does not end its last line"

# Memory that runs out while the program starts (its tables, the message
# catalogue, the first statements) ends the run with a message and status 1,
# never an abort. The limit is lowered step by step from where a run
# succeeds down to where the system cannot even load the program (nothing
# printed, no status of ours).
printf 'ALLOCATE 3\nSET S = T\nDISPLAY "done" S(3)\n' >tiny.prg
limit=10240
refused=0
while [ $limit -gt 7000 ]; do
  rm -f tiny.OUT
  sh -c "ulimit -v $limit; '$molv' /RUN tiny.prg" >out.txt 2>err.txt
  status=$?
  [ $status -ne 0 ] && [ ! -s out.txt ] && [ ! -e tiny.OUT ] && [ $status -ne 1 ] && break
  case_name="start-up under $limit KB"
  if [ $status -eq 1 ]; then
    refused=$((refused + 1))
    grep -Fq "not enough memory" err.txt || grep -Fq "## Out of memory" tiny.OUT 2>/dev/null ||
      fail "status 1 without a message"
  elif [ $status -ne 0 ]; then
    fail "exit status $status"
  fi
  limit=$((limit - 32))
done
case_name="start-up out of memory"
[ $refused -gt 0 ] || fail "no limit made the start run out of memory"

finish

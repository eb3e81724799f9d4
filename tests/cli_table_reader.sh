#!/bin/sh
# The PRN/CDF reader under an address-space limit and over a file that
# another process rewrites and truncates while it is read: every run ends
# with exit 0 or a numbered error (exit 1) and keeps the output before DATA,
# never a signal: cli_table_reader.sh PROGRAM SCRATCH_FOLDER
# (Not run in the sanitizer build, whose shadow memory needs more address
# space than the limits allow.)
molv=$1
work=$2
. "$(dirname "$0")/cli_common.sh"

# One column of 5,000,000 lines (10 MB): the reader keeps nothing a line, so
# ten values, or all of them, take a small part of these limits.
{ echo X; yes 1 | head -c 10000000; } >column.csv
printf 'DISPLAY "before"\nOPEN DATA column.csv\nDATA(FORMAT=CDF,ORG=OBS) 1 10 X\nDISPLAY X(10)\n' >head.prg
printf 'ALLOCATE 5000000\nOPEN DATA column.csv\nDATA(FORMAT=CDF,ORG=OBS) / X\nDISPLAY X(5000000)\n' >whole.prg
for limit in 250000 450000 700000; do
  run "head under $limit KB" 0 "ulimit -v $limit; '$molv' /RUN head.prg"
  count head.OUT "      1.00000" 1
  count head.OUT "##" 0
done
run "whole column under 450000 KB" 0 "ulimit -v 450000; '$molv' /RUN whole.prg"
count whole.OUT "      1.00000" 1

# Ten values of a 50 MB column under limits near the program's own needs:
# they are read, or the read ends with the out-of-memory error; the output
# before DATA stays.
{ echo X; yes 1 | head -c 50000000; } >big.csv
printf 'DISPLAY "before"\nOPEN DATA big.csv\nDATA(FORMAT=CDF,ORG=OBS) 1 10 X\nDISPLAY X(10)\n' >big.prg
for limit in 600000 800000 1000000; do
  case_name="50 MB head under $limit KB"
  sh -c "ulimit -v $limit; '$molv' /RUN big.prg" >out.txt 2>err.txt
  status=$?
  case $status in
    0) count big.OUT "      1.00000" 1 ;;
    1) grep -q 'Out of memory' big.OUT || fail "exit status 1 without the out-of-memory error" ;;
    *) fail "exit status $status" ;;
  esac
  count big.OUT "before" 2
done

# A table of about 5 MB copied over (cp truncates, then writes), emptied and
# overwritten by one of another line layout again and again while it is read.
/usr/bin/python3 - <<'EOP'
lines = ["A,B,C,D,E"] + ["%d,%.6f,%.3e,%d,%.2f" % (i, i / 7.0, i * 1.5e3, i % 97, i * 0.01) for i in range(1, 120001)]
open("table.csv", "w").write("\n".join(lines) + "\n")
EOP
# The same table with shorter lines: counted on one layout, parsed on the
# other. It is copied over the file, and written over it in place cut to the
# table's length.
/usr/bin/python3 - <<'EOP'
lines = ["A,B,C,D,E"] + ["%d,%d,%d,%d,%d" % (i % 10, i % 7, i % 3, i % 9, i % 5) for i in range(1, 400001)]
table = open("table.csv").read()
short = ("\n".join(lines) + "\n")[:len(table)]
open("short.csv", "w").write(short)
EOP
cp table.csv changing.csv
printf 'DISPLAY "before"\nALLOCATE 400000\nOPEN DATA changing.csv\nDATA(FORMAT=CDF,ORG=OBS) / A E\nDISPLAY A(10) E(10)\n' >changing.prg
(while :; do
  cp table.csv changing.csv; : >changing.csv
  cp table.csv changing.csv; cp short.csv changing.csv
  cp table.csv changing.csv; dd if=short.csv of=changing.csv conv=notrunc
done) >/dev/null 2>&1 &
writer=$!
trap 'kill $writer 2>/dev/null' EXIT
i=0
while [ $i -lt 30 ]; do
  case_name="read $i of a changing file"
  sh -c "'$molv' /RUN changing.prg" >out.txt 2>err.txt
  status=$?
  case $status in
    0) ;;
    1) grep -q '^## ' changing.OUT || fail "exit status 1 without a numbered error" ;;
    *) fail "exit status $status" ;;
  esac
  count changing.OUT "before" 2
  i=$((i + 1))
done
kill $writer
trap - EXIT

# Free-format and fixed-column reads of a table of about 5 MB that is
# rewritten in place with other values of the same width (dd conv=notrunc)
# and truncated while it is read: the old values, the new ones or a numbered
# error, never the old file's top over the new file's bottom.
/usr/bin/python3 - <<'EOP'
for name, v in (("ones.txt", 1), ("twos.txt", 2)):
    open(name, "w").write("".join("%10.4f%10.4f\n" % (v, v) for i in range(250000)))
EOP
cp ones.txt listed.txt
printf 'ALLOCATE 250000\nOPEN DATA listed.txt\nDATA(FORMAT=FREE,ORG=OBS) 1 250000 A B\nDISPLAY "A" A(1) A(250000) B(250000)\n' >free.prg
printf 'ALLOCATE 250000\nOPEN DATA listed.txt\nDATA(FORMAT="(2F10.4)",ORG=OBS) 1 250000 A B\nDISPLAY "A" A(1) A(250000) B(250000)\n' >fixed.prg
(while :; do
  cp ones.txt listed.txt; dd if=twos.txt of=listed.txt conv=notrunc
  dd if=ones.txt of=listed.txt conv=notrunc; truncate -s 2000000 listed.txt
done) >/dev/null 2>&1 &
writer=$!
trap 'kill $writer 2>/dev/null' EXIT
for prg in free fixed; do
  i=0
  while [ $i -lt 20 ]; do
    case_name="$prg read $i of a file rewritten in place"
    sh -c "'$molv' /RUN $prg.prg" >out.txt 2>err.txt
    status=$?
    case $status in
      0) grep -Eq '^A +(1\.00000 +1\.00000 +1\.00000|2\.00000 +2\.00000 +2\.00000)$' $prg.OUT ||
           fail "a table that never was: $(grep '^A ' $prg.OUT)" ;;
      1) grep -q '^## ' $prg.OUT || fail "exit status 1 without a numbered error" ;;
      *) fail "exit status $status" ;;
    esac
    i=$((i + 1))
  done
done
kill $writer
trap - EXIT

finish

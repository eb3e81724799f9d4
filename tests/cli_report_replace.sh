#!/bin/sh
# A report exported over an existing file replaces it whole: a write that
# fails (the file-size limit stands in for a full disk) leaves the old file
# byte for byte, with error 1808 given once; a run killed during the export
# leaves the old file or the new one, never a part of the new.
# cli_report_replace.sh PROGRAM SCRATCH_FOLDER
molv=$1
work=$2
. "$(dirname "$0")/cli_common.sh"

# report.prg ROWS writes a report of that many rows to table.csv.
report() {
  cat <<EOP
DO I=1,$1
  REPORT(ROW=NEW,ATCOL=1) "row of the report" I 1.25*I "with some padding text"
END DO
OPEN COPY table.csv
REPORT(ACTION=SHOW,FORMAT=CDF,UNIT=COPY)
CLOSE COPY
EOP
}
report 3 >small.prg
report 4000 >big.prg
run old_file 0 "'$molv' /RUN small.prg"
cp table.csv old.csv
run new_file 0 "'$molv' /RUN big.prg"
cp table.csv new.csv
cmp -s old.csv new.csv && fail "the two reports are the same"

# 2 KB at most per file: the new table does not fit, the batch output does.
cp old.csv table.csv
run full_disk 1 "ulimit -f 4; '$molv' /RUN big.prg"
cmp -s table.csv old.csv || fail "the old file changed"
count big.OUT "## Write to file failed" 1
[ "$(ls -A | grep -c '^table\.csv.')" = 0 ] || fail "a temporary was left: $(ls -A)"

# Kills spread over the run: before, during and after the export.
cp old.csv table.csv
start=$(date +%s%N)
"$molv" /RUN big.prg >/dev/null 2>&1
took=$(( ($(date +%s%N) - start) / 1000 ))
kills=60
k=0
while [ $k -lt $kills ]; do
  cp old.csv table.csv
  "$molv" /RUN big.prg >/dev/null 2>&1 &
  pid=$!
  delay=$(( took * k / kills ))
  sleep "$((delay / 1000000)).$(printf '%06d' $((delay % 1000000)))"
  kill -9 "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  if ! cmp -s table.csv old.csv && ! cmp -s table.csv new.csv; then
    case_name="kill_$k"
    fail "the file is neither the old nor the new one ($(wc -c <table.csv) bytes)"
  fi
  rm -f table.csv.*
  k=$((k + 1))
done

finish

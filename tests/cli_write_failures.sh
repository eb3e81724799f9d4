#!/bin/sh
# Output that cannot be written (a full device, the file-size limit) stops the
# run with error 1808 on standard error and exit status 1:
# cli_write_failures.sh PROGRAM SCRATCH_FOLDER
molv=$1
work=$2
. "$(dirname "$0")/cli_common.sh"

message="## Write to file failed"
printf 'DISPLAY "hello"\n' >small.prg
# About 25 KB of output from one loop, then a statement that would fail.
cat >big.prg <<'EOF'
DO I=1,400
  DISPLAY "line of output number" I "with some padding to make it longer"
END DO
DISPLAY NOSUCH
EOF

# Batch output: found at the last flush, and in the middle of the run. The
# location lines show the run stopped inside the loop; the message is given
# once.
ln -s /dev/full small.OUT
run batch_output_at_end 1 "'$molv' /RUN small.prg"
count err.txt "$message" 1

run batch_file_size_limit 1 "ulimit -f 8; '$molv' /RUN big.prg"
count err.txt "$message" 1
has err.txt "Line 2 of loop/block"
[ "$(wc -c <big.OUT)" -lt 8192 ] || fail "big.OUT passed the file-size limit"

# Standard output of a batch run (the banner): the run does not start.
rm -f small.OUT
run batch_banner 1 "'$molv' /RUN small.prg >/dev/full"
count err.txt "$message" 1
[ ! -e small.OUT ] || fail "the run started"

# Standard input: the session ends at the failure (the later statement's
# error would otherwise be reported), and a failure found only at the last
# flush still gives status 1.
run stdin_mid_session 1 "'$molv' <big.prg >/dev/full"
count err.txt "$message" 1
has err.txt "Line 2 of loop/block"
count err.txt NOSUCH 0
run stdin_at_end 1 "'$molv' <small.prg >/dev/full"
count err.txt "$message" 1

# PRTDATA: the output that fails is reported once, to a COPY unit and to the
# batch output (the data file was saved before, so nothing else is written).
cat >prt.prg <<'EOF'
ALLOCATE 1000
SET A = T
DEDIT(NEW) prt.mol
STORE A
SAVE
OPEN COPY full.por
PRTDATA(UNIT=COPY) A
DISPLAY "not reached"
EOF
ln -s /dev/full full.por
run prtdata_copy 1 "'$molv' /RUN prt.prg"
count prt.OUT "$message" 1
count prt.OUT "not reached" 0
sed -e '/OPEN COPY/d' -e 's/PRTDATA(UNIT=COPY)/PRTDATA/' -e 's/prt.mol/prtout.mol/' prt.prg >prtout.prg
run prtdata_batch_output 1 "ulimit -f 24; '$molv' /RUN prtout.prg"
count err.txt "$message" 1

# A file that cannot be opened for writing (here a folder in its place) is
# one warning naming it, and the run goes on: COPY and REPORT alike.
mkdir adir.csv
cat >folder.prg <<'EOF'
ALLOCATE 3
SET A = T
OPEN COPY adir.csv
COPY(FORMAT=CDF) / A
OPEN LIST adir.csv
REPORT(ACTION=DEFINE)
REPORT(ATROW=1,ATCOL=1) 1.5
REPORT(ACTION=SHOW,FORMAT=CDF)
REPORT(ACTION=SHOW,UNIT=LIST)
DISPLAY "went on"
EOF
run folder_target 0 "'$molv' /RUN folder.prg"
count folder.OUT "## Cannot open file" 3
count folder.OUT "Cannot open file COPY" 0
count folder.OUT "Cannot open file LIST" 0
has folder.OUT "went on"

# A SAVE that failed is not tried again by the question at the end of the
# run: its message is given once. The file-size limit stands in for a full
# disk; a file changed behind DEDIT is refused before anything is written.
cat >savefull.prg <<'EOF'
ALLOCATE 20000
SET A = T
DEDIT(NEW) savefull.mol
STORE A
SAVE
EOF
run save_full_disk 1 "ulimit -f 80; '$molv' /RUN savefull.prg"
count savefull.OUT "$message" 1
count err.txt "$message" 0
cat >savechanged.prg <<'EOF'
ALLOCATE 10
SET A = T
DEDIT(NEW) changed.mol
STORE A
SAVE
SET B = 2*T
STORE B
DOS "printf x >>changed.mol"
SAVE
EOF
run save_changed_file 1 "'$molv' /RUN savechanged.prg"
count savechanged.OUT "has changed since DEDIT opened it" 1
count err.txt "has changed since DEDIT opened it" 0

# A unit that cannot take what DISPLAY and REPORT write: the failure is found
# at CLOSE, or at the end of the run when the unit is left open, once.
cat >unitclose.prg <<'EOF'
OPEN U unitfull.txt
DISPLAY(UNIT=U) "d1"
CLOSE U
DISPLAY "not reached"
EOF
ln -s /dev/full unitfull.txt
run unit_display_close 1 "'$molv' /RUN unitclose.prg"
count unitclose.OUT "$message" 1
count unitclose.OUT "not reached" 0
cat >unitend.prg <<'EOF'
PROCEDURE LIST
REPORT(ACTION=SHOW,UNIT=U)
DISPLAY(UNIT=U) "d1"
END
OPEN U unitfull.txt
REPORT(ACTION=DEFINE)
REPORT(ATROW=1,ATCOL=1) 1.5
@LIST
DISPLAY "reached"
EOF
run unit_report_end 1 "'$molv' /RUN unitend.prg"
count unitend.OUT "$message" 1
has unitend.OUT "reached"
# REPORT's export pushes its table out at once: the failure is found there,
# and not again at the end.
sed 's/^DISPLAY(UNIT=U) "d1"/REPORT(ACTION=SHOW,FORMAT=CDF,UNIT=U)/' unitend.prg >unitexport.prg
run unit_report_export 1 "'$molv' /RUN unitexport.prg"
count unitexport.OUT "$message" 1
has unitexport.OUT "Line 3 of LIST"
count unitexport.OUT "reached" 0
# The file-size limit: 800 lines to a unit from a loop, closed and left open.
cat >unitlimit.prg <<'EOF'
OPEN U limited.txt
DO I=1,800
  DISPLAY(UNIT=U) "line" I
END DO
CLOSE U
EOF
# A failure found while DISPLAY writes the unit's line is told in the run's
# output, as one found at CLOSE or at the end.
for prg in unitlimit unitlimitend; do
  [ $prg = unitlimitend ] && grep -v CLOSE unitlimit.prg >unitlimitend.prg
  for limit in 4 12; do
    run "unit_file_size_limit $prg $limit" 1 "ulimit -f $limit; '$molv' /RUN $prg.prg"
    count $prg.OUT "$message" 1
    count err.txt "$message" 0
  done
done

finish

#!/bin/sh
# The command line of molvw32: cli_arguments.sh PROGRAM SCRATCH_FOLDER
molv=$1
work=$2
. "$(dirname "$0")/cli_common.sh"

mkdir progs
printf 'DISPLAY 6*7\n' >progs/answer.prg
printf 'DISPLAY NOSUCH\n' >progs/broken.prg

# An absolute path is a file, not an option; the output lands beside it.
run absolute_path 0 "'$molv' /RUN '$work/progs/answer.prg'"
has progs/answer.OUT 42

# -RUN and any case; each file named is run, and one that fails makes the
# status 1 without keeping the others from running.
rm -f progs/answer.OUT
run two_files 1 "'$molv' -run progs/broken.prg progs/answer.prg"
has progs/broken.OUT "NOSUCH is not defined"
has progs/answer.OUT 42

run directory 1 "'$molv' /RUN '$work/progs'"
has err.txt "is a directory"
[ ! -e "$work/progs.OUT" ] || fail "an output file was made for a directory"

run missing_file 1 "'$molv' /RUN '$work/progs/none.prg'"
has err.txt "cannot open"
# An absolute path into a folder that does not exist is still a file.
run missing_folder 1 "'$molv' /RUN /no/such/file.prg"
has err.txt "cannot open /no/such/file.prg"
count err.txt "unknown option" 0

run unknown_option 1 "'$molv' /BOGUS progs/answer.prg"
has err.txt "unknown option /BOGUS"
has err.txt "Usage: molvw32"

# A word that is no option of the program but ends in a file extension is a
# file: one that cannot be opened says so.
run extension_is_a_file 1 "'$molv' /RUN /zz.prg"
has err.txt "cannot open /zz.prg"
count err.txt "unknown option" 0
# Relative paths with folders, upward too; the output lands beside each.
mkdir w
cp progs/answer.prg w/up.prg
rm -f progs/answer.OUT
run relative_folders 0 "cd progs && '$molv' /RUN ../w/up.prg && cd .. && '$molv' -run progs/answer.prg"
has w/up.OUT 42
has progs/answer.OUT 42

# The program's folder is the current folder of its run: the data file
# beside it is found from any folder, a file it writes by name lands beside
# it, and the folder the run started from comes back for the next file.
mkdir -p far/sub elsewhere
printf '6\n7\n' >far/sub/beside.txt
printf 'ALLOCATE 1\nOPEN DATA beside.txt\nDATA(FORMAT=FREE) 1 1 A B\nDISPLAY A(1)*B(1)\nOPEN COPY made.txt\nCOPY(FORMAT=FREE) 1 1 B\nCLOSE COPY\n' >far/sub/prog.prg
run beside_from_elsewhere 0 "cd elsewhere && '$molv' /RUN ../far/sub/prog.prg"
has far/sub/prog.OUT 42
count far/sub/prog.OUT "[FILE]" 0
has far/sub/made.txt 7
[ ! -e elsewhere/made.txt ] || fail "the program wrote into the folder it was run from"
rm -f far/sub/prog.OUT progs/answer.OUT
run beside_then_next 0 "'$molv' /RUN far/sub/prog.prg progs/answer.prg"
has far/sub/prog.OUT 42
has progs/answer.OUT 42

# Each file starts as a fresh run does: ENV NOECHO of the first leaves the
# second's lines echoed.
printf 'ENV NOECHO\nDISPLAY "first"\n' >progs/quiet.prg
printf 'DISPLAY "second"\n' >progs/loud.prg
run fresh_environment 0 "'$molv' /RUN progs/quiet.prg progs/loud.prg"
count progs/quiet.OUT 'DISPLAY "first"' 0
has progs/loud.OUT 'DISPLAY "second"'

# The answers of the dialogs: one file for every program of the run, in turn.
printf 'MES(STY=YES,STA=K) "First?"\nDISPLAY K\n' >progs/ask1.prg
cp progs/ask1.prg progs/ask2.prg
printf 'NO\nyes\n' >answers.txt
run answers 0 "'$molv' /RUN progs/ask1.prg progs/ask2.prg /answers=answers.txt"
has progs/ask1.OUT "[ANSWER] 0"
has progs/ask2.OUT "[ANSWER] 1"
run answers_missing 1 "'$molv' /ANSWERS=none.txt /RUN progs/ask1.prg"
has err.txt "cannot read the answers file none.txt"

run help 0 "'$molv' --help"
has out.txt "Usage: molvw32"
[ "$(wc -l <out.txt)" -eq 1 ] || fail "the usage is not one paragraph"

# Calls it cannot use: /RUN without a file, a file without /RUN.
run run_without_file 1 "'$molv' /RUN"
has err.txt "Usage: molvw32"
run file_without_run 1 "'$molv' progs/answer.prg </dev/null"
has err.txt "Usage: molvw32"

finish

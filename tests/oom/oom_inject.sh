#!/bin/sh
# Out-of-memory injection over one program golden: counts the pools' requests
# for system memory in a normal run, then runs the program again with the k-th
# request refused, for every k up to the count or for SAMPLES of them spread
# evenly over it. Each run must end with the out-of-memory error or complete:
# exit 0 or 1 (never 2, never a signal), no sanitizer report.
# The first requests of every run are those of the interpreter's reset, the
# same for every program: given EMPTY (a program that does nothing), k starts
# after the requests of its normal run.
# Usage: oom_inject.sh OOMRUN PROGRAM WORK SAMPLES [EMPTY]
set -u
oomrun=$1 prg=$2 work=$3 samples=$4 empty=${5:-}
dir=$(dirname "$prg")
stem=$(basename "$prg" .prg)
export ASAN_OPTIONS="detect_leaks=1:exitcode=23"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:exitcode=23"

# Runs with k refused in a fresh copy of the program and its files; sets rc.
run() {
  rm -rf "$work/$1"
  mkdir -p "$work/$1"
  cp "$prg" "$work/$1/"
  [ -d "$dir/$stem.files" ] && cp -R "$dir/$stem.files/." "$work/$1/"
  answers=""
  [ -f "$dir/$stem.answers" ] && answers="$dir/$stem.answers"
  (cd "$work/$1" && "$oomrun" "$stem.prg" "$1" $answers </dev/null >stdout.txt 2>stderr.txt)
  rc=$?
}

run 0
base_rc=$rc
count=$(sed -n 's/^requests //p' "$work/0/stderr.txt")
if [ -z "$count" ]; then
  echo "the normal run gave no request count (status $base_rc)"
  cat "$work/0/stderr.txt"
  exit 1
fi
skip=0
if [ -n "$empty" ]; then
  rm -rf "$work/reset"
  mkdir -p "$work/reset"
  (cd "$work/reset" && "$oomrun" "$empty" 0 </dev/null >stdout.txt 2>stderr.txt)
  skip=$(sed -n 's/^requests //p' "$work/reset/stderr.txt")
  if [ -z "$skip" ]; then
    echo "the empty program gave no request count"
    exit 1
  fi
  [ "$skip" -gt "$count" ] && skip=0
fi
own=$((count - skip))
if [ "$samples" -le 0 ] || [ "$own" -le "$samples" ]; then
  ks=$(seq $((skip + 1)) "$count")
elif [ "$samples" -eq 1 ]; then
  ks=$((skip + 1))
else
  ks=$(awk -v a="$skip" -v n="$own" -v s="$samples" 'BEGIN { for (i = 0; i < s; i++) print a + 1 + int(i * (n - 1) / (s - 1)) }' | uniq)
fi
failed=0
runs=0
for k in $ks; do
  run "$k"
  runs=$((runs + 1))
  bad=""
  if [ "$rc" -ne 0 ] && [ "$rc" -ne 1 ]; then
    bad="exit status $rc"
  elif grep -q "Sanitizer\|runtime error:" "$work/$k/stderr.txt"; then
    bad="sanitizer report"
  elif [ "$rc" -eq 1 ] && [ "$base_rc" -eq 0 ] && ! grep -q "Out of memory" "$work/$k/$stem.OUT" 2>/dev/null; then
    bad="stopped without the out-of-memory error"
  fi
  if [ -n "$bad" ]; then
    echo "request $k of $count refused: $bad"
    tail -n 30 "$work/$k/stderr.txt"
    failed=1
  else
    rm -rf "${work:?}/$k"
  fi
done
echo "$stem: $runs runs of $count requests ($skip of the reset skipped)"
exit $failed

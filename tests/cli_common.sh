# Shared by the command-line test scripts: sourced with $molv (the program)
# and $work (a scratch folder, made empty here) set.
rm -rf "$work"
mkdir -p "$work"
cd "$work" || exit 2
failures=0

fail() {
  echo "FAIL [$case_name] $*"
  echo "--- stdout"; cat out.txt
  echo "--- stderr"; cat err.txt
  failures=$((failures + 1))
}

# run NAME EXPECTED_STATUS COMMAND...: runs the command (a shell command
# line, so it may hold redirections and ulimit) with its output in out.txt
# and err.txt, and checks the status and that no sanitizer reported.
run() {
  case_name=$1
  want=$2
  shift 2
  sh -c "$*" >out.txt 2>err.txt
  status=$?
  [ "$status" = "$want" ] || fail "exit status $status, expected $want"
  if grep -Eq '(Address|Leak|UndefinedBehavior)Sanitizer|runtime error:' err.txt; then fail "sanitizer report"; fi
}

# has FILE TEXT: the file holds the text (a fixed string).
has() { grep -Fq -- "$2" "$1" || fail "$1 lacks: $2"; }
# count FILE TEXT N: the text stands on exactly N lines of the file.
count() {
  n=$(grep -Fc -- "$2" "$1")
  [ "$n" = "$3" ] || fail "$1 holds '$2' on $n lines, expected $3"
}

finish() {
  if [ "$failures" -gt 0 ]; then
    echo "$failures check(s) failed"
    exit 1
  fi
  exit 0
}

#!/bin/sh
# Writes app/startup.order: every symbol whose bytes an empty program reads,
# writes or runs, first touch first, so that the static batch program's link
# (lld's --symbol-ordering-file) puts that code and data together: a start
# touches a few pages instead of one in every 64 KB of the program. The C
# library's functions and the processor-chosen string functions' resolvers
# are among them. Run after a change to start-up or exit code; needs valgrind
# and a Release build in build/.
#   scripts/startup-order.sh [BUILD_DIR]
set -eu
cd "$(dirname "$0")/.."
build=${1:-build}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
echo "* Start-up and shut-down only." > "$work/empty.prg"
(cd "$work" && valgrind --tool=lackey --trace-mem=yes --log-file="$work/trace" \
  "$OLDPWD/$build/bin/molvw32" /RUN empty.prg > /dev/null 2>&1)
nm -n -S "$build/bin/molvw32" > "$work/symbols"
python3 - "$work/symbols" "$work/trace" > app/startup.order <<'EOF'
import bisect, re, sys
symbols = []
for line in open(sys.argv[1]):
    f = line.split()
    if len(f) == 4 and f[2] in "TtWwDdBbRrVviu" and int(f[1], 16) > 0:
        symbols.append((int(f[0], 16), int(f[1], 16), f[3], f[2]))
symbols.sort()
starts = [s[0] for s in symbols]
seen, order = set(), []
lines = {}  # name: the 64-byte lines of it touched
access = re.compile(r"^ ?[IMLS] +([0-9a-f]+),")
for line in open(sys.argv[2]):
    m = access.match(line)
    if not m:
        continue
    a = int(m.group(1), 16)
    i = bisect.bisect_right(starts, a) - 1
    if i < 0 or a >= symbols[i][0] + symbols[i][1]:
        continue
    name = symbols[i][2]
    lines.setdefault(name, set()).add((a - symbols[i][0]) >> 6)
    if name in seen:
        continue
    seen.add(name)
    order.append(name)
# The processor picks a string function's variant at start, and valgrind's
# processor is not the machine's: every variant of one that ran goes in.
variant = re.compile(r"^(__[a-z0-9]+(?:_chk)?)_(sse2|ssse3|sse4_1|sse4_2|avx2|avx|evex|avx512\w*|erms)(?=_|$)")
names = sorted({s[2] for s in symbols})
for n in list(order):
    m = variant.match(n)
    if m:
        for o in names:
            if o.startswith(m.group(1) + "_") and o not in seen:
                seen.add(o)
                order.append(o)
# Small data objects first, sharing a few pages; then the large ones a start
# mostly touches; last the large ones of which it touches a little (a big
# buffer, a table of slots), so that their untouched pages hold nothing else.
# Guard variables of function statics (u) are data too.
size = {s[2]: s[1] for s in symbols if s[3] in "DdBbRrVvu"}
def place(n):
    if size.get(n, 0) <= 1024:
        return 0
    return 1 if 2 * 64 * len(lines.get(n, ())) >= size[n] else 2
order.sort(key=place)
# Markers of app/startpages.cpp around the small and the mostly touched data
# of .data and of .bss, which it populates in one call each.
dense_end = sum(1 for n in order if place(n) < 2)
order[dense_end:dense_end] = ["molv_startup_data_end", "molv_startup_bss_end"]
order[0:0] = ["molv_startup_data_begin", "molv_startup_bss_begin"]
print("\n".join(order))
EOF
wc -l app/startup.order

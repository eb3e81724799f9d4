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

# The PostScript export's prolog and postlog and the graph-file tool come
# with it: a graph saved as PostScript from another folder is whole, and the
# installed tool exports the graph file the same program writes (the save
# counter runs on across GSA patterns: the second graph is k2).
for f in prolog.pst postlog.pst kpxtool; do
  [ -f "prefix/bin/$f" ] || fail "no prefix/bin/$f"
done
mkdir graphs
cat >graphs/g.prg <<'EOF2'
CALENDAR(Q) 1990 1
ALLOCATE 8
SET Y = T
ENV GFO=POR GSA="g*.ps"
GRAPH 1
# Y
ENV GFO=KPX GSA="k*.kpx"
GRAPH 1
# Y
EOF2
run graphs 0 "cd graphs && PATH=/usr/bin:/bin '$work/prefix/bin/molvw32' /RUN g.prg"
count graphs/g.OUT "Missing PostScript file" 0
[ -s graphs/g1.ps ] || fail "no graphs/g1.ps"
has graphs/g1.ps "%!PS-Adobe"
has graphs/g1.ps "showpage"
[ -s graphs/k2.kpx ] || fail "no graphs/k2.kpx"
run kpxtool 0 "cd graphs && PATH=/usr/bin:/bin '$work/prefix/bin/kpxtool' export POR k2.kpx k.ps"
has graphs/k.ps "%!PS-Adobe"

finish

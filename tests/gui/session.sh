#!/bin/sh
# One X server, one Wine prefix and one Wine server for the gui tests of a run.
#   session.sh start DIR          Xvfb 1024x768x24, the prefix DIR/prefix (made
#                                 when missing), a persistent wineserver and
#                                 a program that keeps the desktop open
#                                 (DIR/bin/molv_desktop_keeper.exe); the
#                                 fonts of tests/gui/fonts.list only
#   session.sh run DIR CMD ARG... runs a command in the session
#   session.sh stop DIR           ends the wineserver (wineserver -k) and Xvfb
#                                 (by its pid)
# Wine's helper processes outlive a program and keep its output open: every
# Wine command here writes to a file, which is then shown.
set -u
action=$1
dir=$2
shift 2
here=$(cd "$(dirname "$0")" && pwd)
state=$dir/gui-session
export WINEPREFIX="$dir/prefix" WINEDLLOVERRIDES="mscoree,mshtml=" WINEDEBUG=${MOLV_WINEDEBUG:--all}
mkdir -p "$state"
# The fonts are pinned (tests/gui/fonts.list), so that a screenshot is the
# same whatever other fonts the machine has.
export FONTCONFIG_FILE="$state/fonts.conf"

in_file() {
  log=$state/out.$$
  "$@" >"$log" 2>&1 </dev/null
  rc=$?
  cat "$log"
  rm -f "$log"
  return $rc
}

# Waits up to $2 tenths of a second for the file $1 to be there, not empty.
wait_for() {
  i=0
  while [ ! -s "$1" ] && [ $i -lt "$2" ]; do
    sleep 0.1
    i=$((i + 1))
  done
  [ -s "$1" ]
}

case $action in
start)
  sh "$0" stop "$dir"
  # The session's fonts: links to the files of fonts.list in a folder that its
  # fontconfig file names alone, so that no other font of the machine and no
  # rule of its fontconfig set-up reaches the programs.
  rm -rf "$state/fonts"
  mkdir -p "$state/fonts"
  for font in $(grep -v '^#' "$here/fonts.list"); do
    [ -f "$font" ] || { echo "missing font $font: install fonts-liberation and fonts-wine (scripts/deps.sh)" >&2; exit 1; }
    ln -s "$font" "$state/fonts/"
  done
  cat >"$FONTCONFIG_FILE" <<EOF
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <dir>$state/fonts</dir>
  <cachedir>$state/fontconfig-cache</cachedir>
</fontconfig>
EOF
  # Wine loads the fonts its registry lists from outside the prefix (those
  # fontconfig gave an earlier run) before it asks fontconfig: the prefix
  # forgets them, with no server running.
  for reg in "$WINEPREFIX/system.reg" "$WINEPREFIX/user.reg"; do
    [ -f "$reg" ] || continue
    awk '/^\[/ { fonts = /CurrentVersion\\\\Fonts\]/ || /Wine\\\\Fonts\\\\External Fonts\]/ }
         !(fonts && /^"[^"]*"="[A-Za-z]:\\\\/)' "$reg" >"$reg.new" && mv "$reg.new" "$reg"
  done
  rm -f "$state/display"
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$state/display" >"$state/xvfb.log" 2>&1 </dev/null &
  echo $! >"$state/xvfb.pid"
  if ! wait_for "$state/display" 300; then
    echo "Xvfb did not start:" >&2
    cat "$state/xvfb.log" >&2
    exit 1
  fi
  export DISPLAY=":$(cat "$state/display")"
  mkdir -p "$WINEPREFIX"
  # The server first, so that every program of the run finds it.
  wineserver -p >"$state/wineserver.log" 2>&1 </dev/null || { cat "$state/wineserver.log" >&2; exit 1; }
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    in_file wineboot -i || exit 1
  fi
  in_file wine reg import "$(winepath -w "$here/prefix.reg" 2>/dev/null)" || exit 1
  in_file sh "$here/printer/printer.sh" "$dir" || exit 1
  # Wine closes an unused desktop after a second and each program after that
  # waits for a new one: the keeper holds it open for the whole session.
  keeper=$dir/bin/molv_desktop_keeper.exe
  if [ -x "$keeper" ]; then
    rm -f "$state/desktop-ready"
    "$keeper" "$state/desktop-ready" >"$state/keeper.log" 2>&1 </dev/null &
    if ! wait_for "$state/desktop-ready" 900; then
      echo "the desktop keeper did not start:" >&2
      cat "$state/keeper.log" >&2
      exit 1
    fi
  fi
  ;;
run)
  [ -s "$state/display" ] || { echo "no gui session: run 'session.sh start $dir' first" >&2; exit 1; }
  export DISPLAY=":$(cat "$state/display")"
  in_file "$@"
  ;;
stop)
  # -w: the server has saved the registry and gone.
  [ -d "$WINEPREFIX" ] && wineserver -k >/dev/null 2>&1 </dev/null && wineserver -w >/dev/null 2>&1 </dev/null
  if [ -s "$state/xvfb.pid" ]; then
    kill "$(cat "$state/xvfb.pid")" 2>/dev/null
    rm -f "$state/xvfb.pid"
  fi
  rm -f "$state/display"
  ;;
esac

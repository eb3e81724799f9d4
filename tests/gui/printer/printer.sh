#!/bin/sh
# The gui session's test printer (a step of session.sh start, in the session's
# environment): adds the PostScript printer of testprinter.ppd on LPT1: with
# DIR/bin/molv_add_printer.exe and maps LPT1: to DIR/gui-session/lpt1.ps
# (each gui test points it at a file of its own before it prints).
#   printer.sh DIR
set -u
dir=$1
here=$(cd "$(dirname "$0")" && pwd)
adder=$dir/bin/molv_add_printer.exe
[ -x "$adder" ] || exit 0
# Wine's spooler copies a driver's files from its drivers folder, whatever
# folder the call names: the PPD goes there first.
drivers=$WINEPREFIX/drive_c/windows/system32/spool/drivers/x64
mkdir -p "$drivers/3" || exit 1
cp "$here/testprinter.ppd" "$drivers/testprinter.ppd" || exit 1
ppd=$(winepath -w "$drivers/testprinter.ppd" 2>/dev/null)
wine reg add 'HKCU\Software\Wine\Printing\Spooler' /v 'LPT1:' /d "$dir/gui-session/lpt1.ps" /f || exit 1
"$adder" "$ppd"

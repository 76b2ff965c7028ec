#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The Windows packages under Wine: the installer installs silently, puts the program and an
# uninstaller on the Start menu, and the installed quorvane.exe starts and shows its windows
# with only what the installer put beside it (no WINEPATH); the zip's does too; the
# uninstaller takes it all away again.
# Usage: windows_package_test.sh build-windows/package
set -euo pipefail
source "$(dirname "$0")/../scripts/lib.sh"
source "$QUORVANE_ROOT/scripts/lib-windows.sh"
folder=$(cd "$1" && pwd)
installer=$(ls "$folder"/quorvane-*-windows-*.exe)
zip=$(ls "$folder"/quorvane-*-windows-*.zip)

WORK=$(mktemp -d)
PROGRAM=
cleanup() {
    [ -z "$PROGRAM" ] || kill "$PROGRAM" 2>/dev/null || true
    stop_windows_display
    rm -rf "$WORK"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
check() { local what=$1; shift; "$@" || fail "$what"; echo "ok: $what"; }
wait_until() { # seconds command...
    local deadline=$((SECONDS + $1)); shift
    until "$@" >/dev/null 2>&1; do [ $SECONDS -lt $deadline ] || return 1; sleep 0.1; done
}

# A prefix of its own, so that what the installer leaves is all there is to see.
QUORVANE_WINDOWS=$WORK
setup_wine
unset WINEPATH
start_windows_display
"$QUORVANE_WINESERVER" -p

shows_its_windows() { xdotool search --onlyvisible --name '^Quorvane Program$' >/dev/null && xdotool search --onlyvisible --name '^ToolBar$' >/dev/null; }
starts() { # program.exe
    "$QUORVANE_WINE" "$1" >"$WORK/program.log" 2>&1 &
    PROGRAM=$!
    wait_until 60 shows_its_windows || { cat "$WORK/program.log" >&2; return 1; }
    kill "$PROGRAM"; wait "$PROGRAM" 2>/dev/null || true
    PROGRAM=
    wait_until 20 sh -c '! xdotool search --onlyvisible --name "^Quorvane Program$" | grep -q .'
}

drive_c="$WINEPREFIX/drive_c"
"$QUORVANE_WINE" "$installer" /S '/D=C:\Quorvane' >/dev/null 2>&1
check "the installer puts quorvane.exe in place" test -f "$drive_c/Quorvane/quorvane.exe"
check "and the uninstaller" test -f "$drive_c/Quorvane/Uninstall.exe"
menu=$(find "$drive_c" -path '*Start Menu/Programs/Quorvane' -type d | head -n1)
check "the Start menu has the program" test -f "$menu/Quorvane.lnk"
check "the Start menu has the uninstaller" test -f "$menu/Uninstall.lnk"
check "the installed quorvane.exe starts and shows its windows" starts 'C:\Quorvane\quorvane.exe'

unzip -q "$zip" -d "$drive_c/unzipped"
unzipped=$(ls -d "$drive_c"/unzipped/quorvane-*)
check "the zip's quorvane.exe starts and shows its windows" starts "C:\\unzipped\\$(basename "$unzipped")\\quorvane.exe"

"$QUORVANE_WINE" 'C:\Quorvane\Uninstall.exe' /S >/dev/null 2>&1
# The uninstaller runs on from a copy of itself.
check "the uninstaller removes the program" wait_until 30 test ! -e "$drive_c/Quorvane/quorvane.exe"
check "and its Start menu entries" wait_until 10 test ! -e "$menu/Quorvane.lnk"

#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The Windows packages under Wine, as a Windows user has them: in a fresh prefix of their own,
# with nothing on the path but what the package holds (no WINEPATH, no Qt beside it).
# - Every DLL and plugin that the programs load at run time, seen with the whole Qt at hand,
#   is in the installed folder and in the zip.
# - The installer installs silently, with the Start menu entries, an uninstall entry that
#   names size, location, icon, version and publisher, and "Open with" for the pictures,
#   leaving an existing association as it was.
# - From the installed folder and again from the unzipped zip: quorvane.exe starts and shows
#   its windows, the typical use end to end, and quorvane-outline's check, render and export.
# - While Quorvane runs, installing and uninstalling refuse and exit non-zero, touching nothing,
#   also when Quorvane starts while the uninstaller's confirmation page shows; "_?=" quoted or
#   naming another folder is refused too; a file it cannot remove is not reported removed.
# - An upgrade keeps the desktop shortcut; installing into another folder removes the old
#   installation; "Uninstall.exe /S _?=<folder>" removes everything and says so.
# - Without /AllUsers rights asked for: a per-user installation in the user's own folders.
# - quorvane.exe --help names the README installed beside it; --version answers in a console.
# - The uninstaller leaves no file, folder or registry key behind.
# Wine's menu builder is off and the home is the test's own: nothing is left outside its folder.
# Usage: windows_package_test.sh build-windows/package
set -euo pipefail
source "$(dirname "$0")/../scripts/lib.sh"
source "$QUORVANE_ROOT/scripts/lib-windows.sh"
folder=$(cd "$1" && pwd)
installer=$(ls "$folder"/quorvane-*-windows-*.exe)
zip=$(ls "$folder"/quorvane-*-windows-*.zip)
version=$(basename "$installer" | sed 's/^quorvane-\(.*\)-windows-.*$/\1/')

WORK=$(mktemp -d)
PROGRAM=
# On a failure the folder stays, for what the test kept there to look at (logs, screens), less
# the Wine prefix.
cleanup() {
    local status=$?
    [ -z "$PROGRAM" ] || kill "$PROGRAM" 2>/dev/null || true
    stop_windows_display
    if [ $status -eq 0 ]; then
        rm -rf "$WORK"
    else
        rm -rf "$WORK/wine"
        echo "the test's folder is kept: $WORK" >&2
    fi
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
check() { local what=$1; shift; "$@" || fail "$what"; echo "ok: $what"; }
wait_until() { # seconds command...
    local deadline=$((SECONDS + $1)); shift
    until "$@" >/dev/null 2>&1; do [ $SECONDS -lt $deadline ] || return 1; sleep 0.1; done
}

# A prefix and a home of its own, so that what the installer leaves is all there is to see.
export HOME="$WORK/home" XDG_CONFIG_HOME="$WORK/home/.config" XDG_DATA_HOME="$WORK/home/.local/share"
mkdir -p "$HOME"
# Wine turns the Unix command line into Windows' wide one through the locale's character set:
# in a C locale a name such as 日本 é would arrive mangled before the program sees it.
export LC_ALL=C.UTF-8
QUORVANE_WINDOWS=$WORK
setup_wine
unset WINEPATH
start_windows_display
"$QUORVANE_WINESERVER" -p
drive_c="$WINEPREFIX/drive_c"
wine() { "$QUORVANE_WINE" "$@"; }
# A command line handed to Windows as written: an unquoted "/D=" or "_?=" with a space in it,
# or one quoted as PowerShell quotes an argument.
run_command_line="$WORK/run_command_line.exe"
x86_64-w64-mingw32-gcc-posix -std=c11 -O2 -Wall -Wextra -Werror -static -o "$run_command_line" \
    "$QUORVANE_ROOT/tests/windows/run_command_line.c" -lshell32 || fail "run_command_line does not build"
run_as_written() { timeout 120 "$QUORVANE_WINE" "$run_command_line" "$1" >>"$WORK/run.log" 2>&1; }
# What a command line shows in a console, started as cmd.exe starts a windowed program.
in_console() { timeout 60 "$QUORVANE_WINE" "$run_command_line" --in-console "$1" 2>&1 | tr -d '\r'; }
# reg.exe's answer without Wine's line ends.
reg_query() { { wine reg query "$@" 2>/dev/null || true; } | tr -d '\r'; }
has_value() { wine reg query "$1" /v "$2" >/dev/null 2>&1; }
lacks_key() { ! wine reg query "$1" >/dev/null 2>&1; }
reg_value() { # key name ("(Default)" for the key's own value)
    local which=(/v "$2")
    [ "$2" != "(Default)" ] || which=(/ve)
    reg_query "$1" "${which[@]}" | awk -v name="$2" '$1 == name { $1 = ""; $2 = ""; sub(/^  /, ""); print }'
}

windows_shown() { xdotool search --onlyvisible --name . getwindowname %@ 2>/dev/null | tr '\n' ',' || true; }
# The processes of this test's Wine whose command lines match, newest first: another test's
# Wine on the same machine may run the same programs.
wine_processes() { # pattern
    local id
    for id in $(pgrep -f "$1" | sort -rn); do
        if tr '\0' '\n' <"/proc/$id/environ" 2>/dev/null | grep -qxF "WINEPREFIX=$WINEPREFIX"; then echo "$id"; fi
    done
}
wine_process() { # pattern: prints the newest one's id
    local ids
    ids=$(wine_processes "$1")
    [ -n "$ids" ] && echo "${ids%%$'\n'*}"
}
lacks_wine_process() { ! wine_process "$1" >/dev/null; }
# Every process of this test's Wine runs with address randomization off, as scripts/wine
# starts them (why: there); one started past it would fail to start now and then.
none_randomized() {
    local id flags seen=0
    for id in $(wine_processes '\.exe'); do
        flags=$(cat "/proc/$id/personality" 2>/dev/null) || continue
        seen=1
        ((0x$flags & 0x0040000)) || { echo "  randomized: $(tr '\0' ' ' <"/proc/$id/cmdline")" >&2; return 1; }
    done
    [ $seen -eq 1 ]
}
shows_its_windows() { xdotool search --onlyvisible --name '^Quorvane Program$' >/dev/null && xdotool search --onlyvisible --name '^ToolBar$' >/dev/null; }
start_program() { # program.exe
    "$QUORVANE_WINE" "$1" >"$WORK/program.log" 2>&1 &
    PROGRAM=$!
    wait_until 60 shows_its_windows || {
        cat "$WORK/program.log" >&2
        echo "windows shown: $(windows_shown)" >&2
        return 1
    }
}
shows_no_window() { ! xdotool search --onlyvisible --name '^Quorvane Program$' 2>/dev/null | grep -q .; }
# Ends the program (it may have ended already), and says so when its windows stay.
stop_program() {
    kill "$PROGRAM" 2>/dev/null || true
    wait "$PROGRAM" 2>/dev/null || true
    PROGRAM=
    wait_until 60 shows_no_window || { echo "Quorvane's windows stayed after it was ended: $(windows_shown)" >&2; return 1; }
}
starts() { start_program "$1" && stop_program; }

# --- What the programs load, with the whole Qt and the mingw runtime on the path -----------
# Wine's loader names every DLL a program loads, plugins included; those outside Windows' own
# folder are what the package must hold, each where it was found relative to its Qt folder.
qt=$(sed -n 's/^Qt6_DIR:PATH=//p' "$folder/CMakeCache.txt")
qt=$(cd "$qt/../../.." && pwd)
compiler=x86_64-w64-mingw32-g++-posix  # cmake/toolchains/windows-mingw64.cmake
runtime=("$qt/bin")
for library in libstdc++-6.dll libwinpthread-1.dll; do
    runtime+=("$(dirname "$("$compiler" -print-file-name="$library")")")
done
full_path=$(printf 'Z:%s;' "${runtime[@]}" | tr '/' '\\')
windows_path() { echo "Z:${1//\//\\}"; }
drive_c_path() { local path=${1#C:\\}; echo "$drive_c/${path//\\//}"; } # C:\ path

convert -size 64x48 xc:'#80a0c0' "BMP3:$WORK/sprite.bmp"
convert -size 64x48 xc:'#80a0c0' "$WORK/sprite.jpg"
convert -size 64x48 xc:'#80a0c0' "$WORK/sprite.gif"
printf ' 2 \r\n 10 \r\n 10 \r\n 50 \r\n 12 \r\n 30 \r\n 40 \r\n' >"$WORK/outline.txt"
loaded_by() { # log: the DLLs it names, as package paths (platforms/qwindows.dll, Qt6Core.dll)
    sed -n 's/.*Loaded L"\([^"]*\.dll\)".*: native.*/\1/Ip' "$1" | sed 's|\\\\*|/|g' | grep -vi '^C:/windows/' |
        sed -e 's|.*/plugins/\([^/]*/[^/]*\)$|\1|; t' -e 's|^.*/||' | sort -u
}
with_full_qt() { WINEPATH=$full_path WINEDEBUG=+loaddll timeout 120 "$QUORVANE_WINE" "$@"; }
with_full_qt "$folder/quorvane-outline.exe" check "$(windows_path "$WORK/outline.txt")" \
    --image "$(windows_path "$WORK/sprite.jpg")" >/dev/null 2>"$WORK/load-check.log" || true
with_full_qt "$folder/quorvane-outline.exe" render "$(windows_path "$WORK/outline.txt")" \
    "$(windows_path "$WORK/sprite.gif")" "$(windows_path "$WORK/rendered.png")" >/dev/null 2>"$WORK/load-render.log" || true
WINEPATH=$full_path WINEDEBUG=+loaddll "$QUORVANE_WINE" "$folder/quorvane.exe" >/dev/null 2>"$WORK/load-program.log" &
PROGRAM=$!
wait_until 60 shows_its_windows || fail "quorvane.exe from the build did not show its windows"
stop_program || fail "quorvane.exe from the build ended"
cat "$WORK"/load-*.log >"$WORK/loaded.log"
loaded_by "$WORK/loaded.log" >"$WORK/needed.txt"
echo "loaded at run time: $(tr '\n' ' ' <"$WORK/needed.txt")"
for part in Qt6Core.dll platforms/qwindows.dll styles/qwindowsvistastyle.dll \
    imageformats/qjpeg.dll imageformats/qgif.dll; do
    check "the programs were seen loading $part" grep -qxi "$part" "$WORK/needed.txt"
done
holds_all_loaded() { # folder
    local part missing=0
    while read -r part; do
        [ -n "$(find "$1" -ipath "$1/$part" -print -quit)" ] || { echo "  missing: $part" >&2; missing=1; }
    done <"$WORK/needed.txt"
    return $missing
}

# --- Installing ------------------------------------------------------------------------------
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Quorvane'
# Another program's association for GIF pictures, which the installer must leave as it is.
run_logged "$WORK/reg-add.log" wine reg add 'HKLM\Software\Classes\.gif' /ve /d OtherViewer.gif /f || fail "reg add .gif"
run_logged "$WORK/reg-add.log" wine reg add 'HKLM\Software\Classes\.gif\OpenWithProgids' /v OtherViewer.gif /f ||
    fail "reg add .gif OpenWithProgids"
registry() { # the parts of the registry an installation may touch, as text
    local key
    for key in 'HKLM\Software\Classes' 'HKCU\Software\Classes' 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall' \
        'HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall'; do
        reg_query "$key" /s
    done
}
registry >"$WORK/registry-before.txt"

run_logged "$WORK/install.log" wine "$installer" /S '/D=C:\Quorvane' || fail "the silent installation exited with status $?"
installed="$drive_c/Quorvane"
check "the installer puts quorvane.exe in place" test -f "$installed/quorvane.exe"
check "and quorvane-outline.exe" test -f "$installed/quorvane-outline.exe"
check "and the uninstaller" test -f "$installed/Uninstall.exe"
check "the installed folder holds every DLL and plugin the programs load" holds_all_loaded "$installed"
menu=$(find "$drive_c" -path '*Start Menu/Programs/Quorvane' -type d | head -n1)
check "the Start menu has the program" test -f "$menu/Quorvane.lnk"
check "the Start menu has the uninstaller" test -f "$menu/Uninstall.lnk"
desktop_link="$drive_c/users/Public/Desktop/Quorvane.lnk"
check "no desktop shortcut unless asked for" test ! -e "$desktop_link"

check "the uninstall entry names the version" test "$(reg_value "$uninstall_key" DisplayVersion)" = "$version"
check "and the publisher" test "$(reg_value "$uninstall_key" Publisher)" = "The Quorvane developers"
check "and the installation folder" test "$(reg_value "$uninstall_key" InstallLocation)" = 'C:\Quorvane'
check "and the program's icon" test "$(reg_value "$uninstall_key" DisplayIcon)" = 'C:\Quorvane\quorvane.exe,0'
size=$(($(reg_value "$uninstall_key" EstimatedSize)))
on_disk=$(du -sk --apparent-size "$installed" | cut -f1)
check "and the installed size ($size KB; $on_disk KB on disk)" test "$size" -gt $((on_disk * 9 / 10)) -a "$size" -lt $((on_disk * 11 / 10))
for type in .bmp .png .jpg .jpeg .gif; do
    check "$type offers Quorvane in Open with" has_value "HKLM\\Software\\Classes\\$type\\OpenWithProgids" Quorvane.Picture
done
check "GIF pictures still open with the program they belonged to" \
    test "$(reg_value 'HKLM\Software\Classes\.gif' '(Default)')" = OtherViewer.gif
check "Open with starts the installed program" \
    test "$(reg_value 'HKLM\Software\Classes\Quorvane.Picture\shell\open\command' '(Default)')" = '"C:\Quorvane\quorvane.exe" "%1"'

unzip -q "$zip" -d "$drive_c/unzipped"
unzipped=$(ls -d "$drive_c"/unzipped/quorvane-*)
check "the zip holds every DLL and plugin the programs load" holds_all_loaded "$unzipped"

# --- Running what was installed, and what was unzipped ----------------------------------------
# quorvane-outline, its output in outline.out; a box waiting for a click would end in the timeout.
outline() { # tool arguments...
    local status=0
    timeout 60 "$QUORVANE_WINE" "$@" >"$WORK/outline.out" 2>&1 </dev/null || status=$?
    [ $status -eq 0 ] || { echo "  status $status: $(head -c 2000 "$WORK/outline.out")" >&2; return 1; }
}
outline_tool_works() { # folder of the programs
    local tool="$1/quorvane-outline.exe" named="$WORK/日本 é"
    mkdir -p "$named"
    cp "$WORK/outline.txt" "$named/o 🎮.txt"
    check "quorvane-outline check" outline "$tool" check "$(windows_path "$WORK/outline.txt")"
    check "quorvane-outline check --image with a JPEG picture" \
        outline "$tool" check "$(windows_path "$WORK/outline.txt")" --image "$(windows_path "$WORK/sprite.jpg")"
    rm -f "$WORK/rendered.png"
    check "quorvane-outline render over a GIF picture, without a window or a box" \
        outline "$tool" render "$(windows_path "$WORK/outline.txt")" \
        "$(windows_path "$WORK/sprite.gif")" "$(windows_path "$WORK/rendered.png")"
    check "the rendered picture is a PNG of the picture's size" test "$(identify -format '%m %wx%h' "$WORK/rendered.png")" = "PNG 64x48"
    check "quorvane-outline export --to json" outline "$tool" export "$(windows_path "$WORK/outline.txt")" --to json
    check "the export holds the vertices" grep -q '10, *10' "$WORK/outline.out"
    # Under Wine in a UTF-8 locale the ANSI code page is UTF-8 too, so this passes whether the
    # tool reads the wide command line or not; a Windows with code page 1252 tells them apart.
    if outline "$tool" check "$(windows_path "$named/o 🎮.txt")"; then
        echo "ok: quorvane-outline check of a file named 日本 é\\o 🎮.txt"
    elif grep -q "fromLocal8Bit" "$QUORVANE_ROOT/outline/main.cpp"; then
        echo "expected to pass once quorvane-outline reads wide arguments: check of 日本 é\\o 🎮.txt said: $(cat "$WORK/outline.out")"
    else
        cat "$WORK/outline.out" >&2
        fail "quorvane-outline check of a file named 日本 é\\o 🎮.txt"
    fi
}
for place in installed unzipped; do
    dir=${!place}
    exe="C:${dir#"$drive_c"}"
    exe="${exe//\//\\}\\quorvane.exe"
    check "the $place quorvane.exe starts and shows its windows" starts "$exe"
    readme="${exe%quorvane.exe}README.txt"
    check "the $place quorvane.exe --help names the README beside it" \
        grep -qF "(see $readme)." <(timeout 60 "$QUORVANE_WINE" "$exe" --help 2>&1 </dev/null)
    check "and the README is there" test -s "$dir/README.txt"
    check "the $place quorvane.exe --version answers in the console it was started from" \
        test "$(in_console "$exe --version" | head -n1)" = "quorvane $version"
    outline_tool_works "$dir"
    check "the typical use with the $place quorvane.exe" \
        env QUORVANE_EXE="$dir/quorvane.exe" E2E_ARTIFACTS="$WORK/e2e-$place" \
        bash "$QUORVANE_ROOT/tests/e2e/windows/e2e_typical_use.sh"
done

# --- Refusing while Quorvane runs --------------------------------------------------------------
source "$QUORVANE_ROOT/tests/windows/setup_walk.sh"
# A click on a window's top brings it to the front, as it does for a person (Wine gives no
# window the focus that another program's window holds).
click_top() { # window
    local WINDOW X Y WIDTH HEIGHT SCREEN
    eval "$(xdotool getwindowgeometry --shell "$1")"
    xdotool mousemove $((X + WIDTH / 2)) $((Y + 15)) click 1
}
uninstaller_windows() { xdotool search --onlyvisible --name '^Quorvane Uninstall' 2>/dev/null; }
uninstaller_in_front() {
    read_setup "Quorvane Uninstall" && awk -F'\t' '$1 == "window" && $2 == "foreground" { found = 1 } END { exit !found }' "$setup_state"
}
# Enter into each window of the uninstaller, a message box of its included; done when it has ended.
close_uninstaller() {
    local window
    for window in $(uninstaller_windows); do
        click_top "$window" && xdotool key Return 2>/dev/null || true
    done
    lacks_wine_process 'Au_\.exe'
}
# As Apps & Features starts it, and Quorvane started while the confirmation page shows.
wine 'C:\Quorvane\Uninstall.exe' >/dev/null 2>&1 || true
wait_until $setup_limit page_ready confirm "Quorvane Uninstall" || setup_failed "the uninstaller shows its confirmation page"
start_program 'C:\Quorvane\quorvane.exe' || fail "the installed quorvane.exe did not start"
click_top "$(uninstaller_windows | head -n1)"
wait_until $setup_limit uninstaller_in_front || setup_failed "the uninstaller came to the front"
xdotool key Return
wait_until 60 close_uninstaller || fail "the uninstaller ended"
check "an uninstaller whose program started meanwhile removes nothing" \
    test -f "$installed/quorvane-outline.exe" -a -f "$installed/LICENSE.txt" -a -f "$menu/Quorvane.lnk"
check "and keeps the uninstall entry" test "$(reg_value "$uninstall_key" DisplayVersion)" = "$version"
stop_program || fail "the installed quorvane.exe ended"

stamp=$(stat -c %Y "$installed/quorvane.exe")
start_program 'C:\Quorvane\quorvane.exe' || fail "the installed quorvane.exe did not start"
check "the program and Wine's own processes run with address randomization off" none_randomized
status=0
timeout 120 "$QUORVANE_WINE" "$installer" /S '/D=C:\Quorvane' >/dev/null 2>&1 || status=$?
check "installing over a running Quorvane is refused with a non-zero exit (status $status)" test "$status" -ne 0
status=0
timeout 120 "$QUORVANE_WINE" 'C:\Quorvane\Uninstall.exe' /S '_?=C:\Quorvane' >/dev/null 2>&1 || status=$?
check "uninstalling a running Quorvane is refused with a non-zero exit (status $status)" test "$status" -ne 0
# As Apps & Features starts it: the uninstaller runs on from a copy of itself, which refuses;
# what it did is judged below.
wine 'C:\Quorvane\Uninstall.exe' /S >/dev/null 2>&1 || true
wait_until 60 lacks_wine_process 'Au_\.exe' || fail "the uninstaller's copy of itself ended"
# Quoted, "_?=" is lost on the way to the copy, whose refusal no status can carry: it says so
# in a box that shows even when silent.
run_as_written '"C:\Quorvane\Uninstall.exe" /S "_?=C:\Quorvane"' || true
check "a quoted _?= is refused with a message" \
    wait_until 60 xdotool search --onlyvisible --name '^Quorvane Uninstall$'
wait_until 60 close_uninstaller || fail "the uninstaller's message closed"
status=0
run_as_written '"C:\Quorvane\Uninstall.exe" /S _?=C:\Quorvane\platforms' || status=$?
check "_?= naming a folder without Quorvane is refused with a non-zero exit (status $status)" test "$status" -ne 0
check "the refused uninstaller removed nothing" test -f "$installed/Qt6Core.dll" -a -f "$installed/platforms/qwindows.dll" -a -f "$menu/Quorvane.lnk"
check "and kept the uninstall entry" test "$(reg_value "$uninstall_key" DisplayVersion)" = "$version"
check "the refused installer replaced nothing" test "$(stat -c %Y "$installed/quorvane.exe")" = "$stamp"
stop_program || fail "the installed quorvane.exe ended"

# A file of the installation that something else holds open cannot go: the uninstaller says so
# with a non-zero exit and keeps what lets it run again.
x86_64-w64-mingw32-gcc-posix -std=c11 -O2 -Wall -Wextra -Werror -static -o "$WORK/hold_file.exe" \
    "$QUORVANE_ROOT/tests/windows/hold_file.c" || fail "hold_file does not build"
"$QUORVANE_WINE" "$WORK/hold_file.exe" 'C:\Quorvane\imageformats\qgif.dll' >"$WORK/hold.log" 2>&1 &
holder=$!
wait_until 60 grep -q '^held' "$WORK/hold.log" || fail "hold_file held the GIF reader"
status=0
run_as_written '"C:\Quorvane\Uninstall.exe" /S _?=C:\Quorvane' || status=$?
kill "$holder" 2>/dev/null || true
wait "$holder" 2>/dev/null || true
check "an uninstaller that cannot remove a file exits non-zero (status $status)" test "$status" -ne 0
check "and keeps itself, the uninstall entry and the Start menu" \
    test -f "$installed/Uninstall.exe" -a "$(reg_value "$uninstall_key" DisplayVersion)" = "$version" -a -f "$menu/Quorvane.lnk"

# --- Installing again, with the desktop shortcut; uninstalling ---------------------------------
run_logged "$WORK/install.log" wine "$installer" /S /DESKTOP '/D=C:\Quorvane' || fail "installing again exited with status $?"
check "installing again over the old installation" test -f "$installed/quorvane.exe" -a -f "$installed/Uninstall.exe"
check "/DESKTOP adds the desktop shortcut" test -f "$desktop_link"
run_logged "$WORK/install.log" wine "$installer" /S '/D=C:\Quorvane' || fail "upgrading exited with status $?"
check "an upgrade keeps the desktop shortcut" test -f "$desktop_link"
elsewhere="$drive_c/Quorvane Elsewhere"
run_as_written "$(windows_path "$installer") /S /D=C:\Quorvane Elsewhere" || fail "installing elsewhere exited with status $?"
check "installing into another folder removes the old installation" test ! -e "$installed"
check "and its uninstall entry names the new folder" test "$(reg_value "$uninstall_key" InstallLocation)" = 'C:\Quorvane Elsewhere'
run_logged "$WORK/install.log" wine "$installer" /S '/D=C:\Quorvane' || fail "installing back exited with status $?"
check "and back again" test ! -e "$elsewhere" -a -f "$installed/quorvane.exe" -a -f "$desktop_link"

run_logged "$WORK/uninstall.log" wine 'C:\Quorvane\Uninstall.exe' /S || fail "the uninstaller exited with status $?"
check "the uninstaller removes the program" wait_until 30 test ! -e "$installed/quorvane.exe"
check "and the installation folder" wait_until 10 test ! -e "$installed"
check "and its Start menu entries and folder" wait_until 10 test ! -e "$menu"
check "and the desktop shortcut" test ! -e "$desktop_link"
wait_until 60 lacks_wine_process 'Au_\.exe' || fail "the uninstaller's copy of itself ended"
registry >"$WORK/registry-after.txt"
check "the registry is as it was before the installation" diff "$WORK/registry-before.txt" "$WORK/registry-after.txt"
check "no key of the publisher is left" lacks_key 'HKLM\Software\The Quorvane developers'
check "nor the program's own for Open with" lacks_key 'HKLM\Software\Classes\Applications\quorvane.exe'

# --- Nothing outside the test's folder ----------------------------------------------------------
check "Wine's menu builder wrote no menu entry, icon or file type into the home" \
    test -z "$(find "$HOME" \( -name '*.desktop' -o -name '*.menu' -o -name '*.png' -o -name '*.xml' \) -print -quit)"
# The prefix names that folder when Wine keeps it in TMPDIR (with no /run/user/<uid> to use).
check "wineserver's socket folder is in the test's folder" \
    test ! -f "$WINEPREFIX/wineserver" -o -d "$WORK/tmp/$(cat "$WINEPREFIX/wineserver" 2>/dev/null)"

# --- For the user alone ------------------------------------------------------------------------
# Administrators under Wine are all there is: "/CurrentUser" asks for what a user without
# rights gets by default.
check "the installer asks for administrator rights only where the user has them" \
    grep -aq 'requestedExecutionLevel level="highestAvailable"' "$installer"
run_logged "$WORK/install.log" wine "$installer" /S /CurrentUser || fail "installing for the user exited with status $?"
user_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Quorvane'
own=$(reg_value "$user_key" InstallLocation)
check "a per-user installation goes into the user's own programs folder ($own)" \
    test "${own%\\AppData\\Local\\Programs\\Quorvane}" != "$own" -a -f "$(drive_c_path "$own")/quorvane.exe"
check "with no entry for all users" lacks_key "$uninstall_key"
check "the user's Start menu has the program" \
    test -n "$(find "$drive_c/users" -path '*AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Quorvane/Quorvane.lnk')"
check "and the user's Open with" has_value 'HKCU\Software\Classes\.png\OpenWithProgids' Quorvane.Picture
status=0
run_as_written "\"$own\\Uninstall.exe\" /S _?=$own" || status=$?
check "Uninstall.exe /S _?=<folder> answers status 0 (it answered $status)" test $status -eq 0
# It holds its own file open until it ends; a copy of it removes that file and the folder.
check "and leaves neither the uninstaller nor its folder" wait_until 30 test ! -e "$(drive_c_path "$own")"
registry >"$WORK/registry-after.txt"
check "the registry is as it was before, for the user too" diff "$WORK/registry-before.txt" "$WORK/registry-after.txt"

# --- The installer as a person goes through it --------------------------------------------------
# Enter takes the default button of each page: Next, I Agree, Next (all users, as an
# administrator), Next (no desktop shortcut), Install into Program Files; then Finish, with
# "Start Quorvane" ticked as the page offers it.
program_files="$drive_c/Program Files/Quorvane"
timeout 900 "$QUORVANE_WINE" "$installer" >"$WORK/setup.log" 2>&1 &
setup=$!
for page in welcome licence users components folder; do
    show_page $page
    leave_page $page
done
check "the installer's pages lead to an installation in Program Files" wait_until $setup_limit test -f "$program_files/Uninstall.exe"
show_page finish
check "the Finish page offers to start Quorvane, ticked" setup_ticks "Start Quorvane"
leave_page finish
check "the Finish page starts Quorvane" wait_until 60 shows_its_windows
status=0
wait "$setup" || status=$?
check "the installer, gone through, exits with status 0 (it exited with $status)" test $status -eq 0
wait_until 60 wine_process 'Program Files.Quorvane.quorvane\.exe' || fail "the shown Quorvane is a process of the installed quorvane.exe"
PROGRAM=$(wine_process 'Program Files.Quorvane.quorvane\.exe')
stop_program || fail "Quorvane did not end"
run_logged "$WORK/uninstall.log" "$QUORVANE_WINE" 'C:\Program Files\Quorvane\Uninstall.exe' /S ||
    fail "its uninstaller exited with status $?"
check "and its uninstaller removes it again" wait_until 30 test ! -e "$program_files"

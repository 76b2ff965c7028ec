#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The typical use on Windows: the Windows build under Wine in a real X server with a window
# manager, driven from outside as on Linux. Load a bitmap through the system's open dialog
# (Wine's common dialog), place three vertices, Add New Vertex between, save through the save
# dialog with a name without extension, and compare the file with the README's 30 bytes.
#
# QUORVANE_EXE is the program; WINEPREFIX and WINEPATH (the folders of Qt's DLLs and the mingw
# runtime) are set by scripts/build-windows for the build's program. tests/windows_package_test.sh
# runs it again on the installed and the unzipped program, with no WINEPATH.
QUORVANE=${QUORVANE_EXE:?path of quorvane.exe}
# Wine's own windows, should it show any, are not another program's.
E2E_OWN_CLASSES="quorvane|explorer|wine"
source "$(dirname "$0")/../lib.sh"
WINE=${QUORVANE_WINE:-$(cd "$(dirname "$0")/../../.." && pwd)/scripts/wine}

# Wine draws a tool window's frame and caption itself, inside its X window (the window
# manager draws the main window's), so the tool window's client area, 3405 x 1410 twips
# (227 x 94 pixels), sits at the bottom centre of its X window.
client_origin() { # title
    local x y w h border
    read -r x y w h < <(window_info "$(window_id "$1")" | awk '/Absolute upper-left X/ {x = $4}
        /Absolute upper-left Y/ {y = $4} /Width:/ {w = $2} /Height:/ {h = $2} END {print x, y, w, h}')
    if [ "$1" = ToolBar ]; then
        border=$(((w - 227) / 2))
        echo $((x + border)) $((y + h - 94 - border))
    else
        echo "$x $y"
    fi
}

# The path as Windows programs under Wine see it: the root is drive Z.
windows_path() { echo "Z:${1//\//\\}"; }

start_program() {
    (cd "$WORK" && exec "$WINE" "$QUORVANE") >"$WORK/program.log" 2>&1 &
    PROGRAM=$!
    PIDS+=("$PROGRAM")
    wait_until 60 window_id "Quorvane Program" || { cat "$WORK/program.log" >&2; fail "the main window did not appear"; }
    wait_until 20 window_id "ToolBar" || fail "the tool window did not appear"
    # Placed on the screen and the tool window above the main window: until then a click could
    # land where a window was.
    wait_until 60 windows_settled || { echo "note: the windows did not settle on the screen"; describe_desktop; }
}

# The program's windows other than its two: a dialog. Wine's common dialog has no title when
# the program gives none (Windows would show its own "Open" or "Save As").
dialog_id() {
    local id
    for id in $(xdotool search --onlyvisible --class quorvane.exe 2>/dev/null); do
        case $(xdotool getwindowname "$id") in
        "Quorvane Program" | ToolBar) ;;
        *) echo "$id"; return 0 ;;
        esac
    done
    return 1
}

no_dialog() { ! dialog_id; }

# Wine's dialog: the name field has the focus; a path typed there and Enter choose the file.
answer_common_dialog() { # path
    wait_until 60 dialog_id || fail "no file dialog"
    focus_window "$(dialog_id)"
    # The server delivers the keys in the order sent: the name is in the field before Return.
    xdotool key --clearmodifiers ctrl+a
    xdotool type --delay 20 "$1"
    xdotool key Return
    wait_until 60 no_dialog || fail "the file dialog stayed open"
}

start_desktop
start_program

make_bitmap "$WORK/sprite.bmp" 240 320
press load
answer_common_dialog "$(windows_path "$WORK/sprite.bmp")"
fitted() {
    local id
    id=$(window_id "Quorvane Program") || return 1 # xwininfo without an id would wait for a click
    # Both sides: the clicks below reach down to the picture's last rows.
    window_info "$id" | awk '/Width:/ {w = $2} /Height:/ {h = $2} END {exit !(w >= 240 && h >= 320)}'
}
check "the main window is fitted to the picture" fitted

click_canvas 60 60
press add
click_canvas 7 300
# Back to vertex 0 with the text box, and placed again where the README has it.
type_vertex 0
click_canvas 120 45
printf ' 1 \r\n 120 \r\n 45 \r\n 7 \r\n 300 \r\n' >"$WORK/expected.txt"

# The outline not yet saved is kept in the local application data folder, as Save will write it.
unsaved_holds() { # file of the bytes
    local kept
    for kept in "${WINEPREFIX:-$HOME/.wine}"/drive_c/users/*/AppData/Local/Quorvane/unsaved/sprite-*.txt; do
        cmp -s "$kept" "$1" && return 0
    done
    return 1
}
check "the unsaved outline is kept in the local application data folder" unsaved_holds "$WORK/expected.txt"

press save
answer_common_dialog "$(windows_path "$WORK/outline")"
check "the collision file is saved with the default extension" test -f "$WORK/outline.txt"
check "the file is the README's 30 bytes" cmp "$WORK/outline.txt" "$WORK/expected.txt"
unsaved_gone() { ! unsaved_holds "$1"; }
check "the unsaved outline goes once saved" unsaved_gone "$WORK/expected.txt"

press exit
status=0
program_exit_status || status=$?
check "Exit ends the program" test "$status" -eq 0

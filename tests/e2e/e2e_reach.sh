#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Every command stays within reach, with a window manager or none: the ToolBar above the main
# window after a load that grows the main window over it and after a click; the keys of both
# windows (Ctrl+O, Ctrl+S, Ctrl+Q, Alt+F6 between the windows, F6 for a closed ToolBar); the
# windows kept inside the area a panel leaves them; a picture named without an extension
# opened by its full path; and, at any scale, a thin picture shown to its last device pixel
# with no stub scroll bar, a wide one and a high one.
# The panel this test puts up is its own; any other window is not.
E2E_OWN_CLASSES="quorvane|e2e-panel"
source "$(dirname "$0")/lib.sh"
start_desktop
start_program
MAIN="Quorvane Program"

load() { # path
    press load
    answer_file_dialog Open "$1"
}

# The main window has the client area the screen leaves it, frame included: a picture larger
# than the screen has been loaded and fitted, and a click lands where the test reckons. The
# frame is looked at once the window manager has fitted it to the new client area: before, it
# is the last picture's, and on the screen where the grown one may not be.
grown_to_the_screen() {
    local cw ch sw sh
    read -r cw ch < <(client_size "$MAIN")
    IFS=x read -r sw sh <<<"$E2E_SCREEN"
    [ -n "$ch" ] && [ "$cw" -gt $((sw / 2)) ] && [ "$ch" -gt $((sh / 2)) ] && frame_holds_client "$MAIN" &&
        on_screen "$MAIN"
}

# A 24-bit bitmap of one colour, written directly: ImageMagick refuses pictures this wide.
plain_bitmap() { # path width height
    perl -e '($path, $w, $h) = @ARGV;
        $row = "\x3c\x9a\x3c" x $w; $row .= "\0" x (-length($row) % 4); $data = $row x $h;
        open(F, ">", $path) or die; binmode F;
        print F pack("a2VvvV", "BM", 54 + length($data), 0, 0, 54),
                pack("VllvvVVllVV", 40, $w, $h, 1, 24, 0, length($data), 2835, 2835, 0, 0), $data;' "$@"
}

echo "-- a picture that grows the main window over the ToolBar"
make_bitmap "$WORK/big.bmp" 1500 1100
load "$WORK/big.bmp"
check "the load grows the main window to what the screen leaves" grown_to_the_screen
check "after the load the ToolBar is above the main window" stacked_above ToolBar "$MAIN"
click_canvas 40 50
check "after a click the ToolBar is above the main window" stacked_above ToolBar "$MAIN"
press add
click_canvas 300 60

echo "-- the keys of the main window"
click_canvas 300 60
check "the main window has the focus after a click" focused "$MAIN"
xdotool key --clearmodifiers ctrl+s
answer_file_dialog "Save As" "$WORK/keys.txt"
collision_lines 1 40 50 300 60 >"$WORK/expected.txt"
check "Ctrl+S in the main window saves the outline" cmp "$WORK/keys.txt" "$WORK/expected.txt"
xdotool key --clearmodifiers ctrl+o
check "Ctrl+O in the main window opens the open dialog" window_shown Open
answer_file_dialog Open ""
click_canvas 300 60
xdotool key --clearmodifiers alt+F6
check "Alt+F6 moves from the main window to the ToolBar" focused ToolBar

echo "-- the keys of the ToolBar"
xdotool key --clearmodifiers ctrl+o
check "Ctrl+O in the ToolBar opens the open dialog" window_shown Open
answer_file_dialog Open ""
# The dialog belongs to the main window, whatever window it was opened from: a window manager
# would give the focus to the main window.
check "Esc in the dialog gives the focus back to the ToolBar" focused ToolBar
xdotool key --clearmodifiers ctrl+s
check "Ctrl+S in the ToolBar opens the save dialog" window_shown "Save As"
answer_file_dialog "Save As" ""
check "the ToolBar has the focus again" focused ToolBar
xdotool key --clearmodifiers alt+F6
check "Alt+F6 moves from the ToolBar to the main window" focused "$MAIN"

if window_manager_needed; then
    echo "-- a closed ToolBar comes back"
    close_window ToolBar
    check "the ToolBar is closed" sh -c '! xdotool search --onlyvisible --name "^ToolBar$" | grep -q .'
    click_canvas 300 60
    xdotool key --clearmodifiers F6
    check "F6 in the main window brings the ToolBar back" window_shown ToolBar
    check "and gives it the focus" focused ToolBar
    close_window ToolBar
    click_canvas 300 60
    xdotool key --clearmodifiers ctrl+s
    check "Ctrl+S in the main window brings a closed ToolBar back" window_shown ToolBar
    answer_file_dialog "Save As" ""

    echo "-- a panel takes the bottom of the screen"
    IFS=x read -r SCREEN_W SCREEN_H <<<"$E2E_SCREEN"
    xmessage -name e2e-panel -title panel -geometry 200x40+0-0 panel >/dev/null 2>&1 &
    PIDS+=($!)
    wait_until "$E2E_LIMIT" window_id panel || fail "no panel window"
    panel=$(window_id panel)
    strut=$((SCREEN_H / 3))
    window_property "$panel" -f _NET_WM_STRUT 32c -set _NET_WM_STRUT "0, 0, 0, $strut"
    window_property "$panel" -f _NET_WM_STRUT_PARTIAL 32c -set _NET_WM_STRUT_PARTIAL "0, 0, 0, $strut, 0, 0, 0, 0, 0, 0, 0, $((SCREEN_W - 1))"
    inside_work_area() { # title
        local x y w h
        read -r x y w h < <(frame_rect "$1")
        [ -n "$h" ] && [ "$x" -ge 0 ] && [ "$y" -ge 0 ] && [ $((x + w)) -le "$SCREEN_W" ] && [ $((y + h)) -le $((SCREEN_H - strut)) ]
    }
    check "the main window shrinks into the area the panel leaves" inside_work_area "$MAIN"
    check "the ToolBar stays in it too" inside_work_area ToolBar
fi

echo "-- a picture named without an extension, its full path typed"
make_bitmap "$WORK/level" 200 150
load "$WORK/level"
check "the file of that very name is opened" client_size_is "$MAIN" "$(device 200)" "$(device 150)"

# Out of the view's way, once it is on the screen again after the load. Without a window
# manager the ToolBar is unmapped for a moment after a load, maybe after it has been moved:
# it is moved until it is seen away from the view's top rows and left columns.
moved_away() {
    local id x y
    id=$(window_id ToolBar) || return 1
    xdotool windowmove "$id" 300 300 || return 1
    read -r x y _ < <(frame_rect ToolBar)
    window_shown ToolBar && [ "${x:-0}" -ge 250 ] && [ "${y:-0}" -ge 250 ]
}
move_toolbar_away() { check "the ToolBar moves out of the view's way" moved_away; }

echo "-- a picture 32767 pixels wide and 4 high"
plain_bitmap "$WORK/wide.bmp" 32767 4
load "$WORK/wide.bmp"
move_toolbar_away
# A fresh look each time the check looks: the window is fitted, and the ToolBar moves away,
# when the server says so.
whole_height_shown() {
    local x cw ch ox oy
    read -r cw ch < <(client_size "$MAIN")
    read -r ox oy < <(client_origin "$MAIN")
    screenshot "$WORK/wide.png"
    for x in $((ox + 2)) $((ox + cw / 2)) $((ox + cw - 2)); do
        [ "$(pixel "$WORK/wide.png" "$x" $((oy + $(device 4) - 1)))" = 3c9a3c ] || return 1
    done
}
check "the picture's last row shows across the whole view, with no stub scroll bar" whole_height_shown

echo "-- a picture 4 pixels wide and 32767 high"
plain_bitmap "$WORK/thin.bmp" 4 32767
load "$WORK/thin.bmp"
move_toolbar_away
whole_width_shown() {
    local y cw ch ox oy
    read -r cw ch < <(client_size "$MAIN")
    read -r ox oy < <(client_origin "$MAIN")
    screenshot "$WORK/thin.png"
    for y in $((oy + 2)) $((oy + ch / 2)) $((oy + ch - 2)); do
        [ "$(pixel "$WORK/thin.png" $((ox + $(device 4) - 1)) "$y")" = 3c9a3c ] || return 1
    done
}
check "the picture's last column shows down the whole view, with no stub scroll bar" whole_width_shown

xdotool key --clearmodifiers ctrl+q
status=0
program_exit_status || status=$?
check "Ctrl+Q ends the program" test "$status" -eq 0

#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The windows' lifecycle, with the close boxes worked through the window manager: closing one
# window leaves the other working, the program ends when both are closed, and Exit ends it at
# once. Also what the window manager is told about each window, and that the main window has
# the keyboard from the start, start after start on a busy machine.
source "$(dirname "$0")/lib.sh"
start_desktop

main_id() { window_id "Quorvane Program"; }

echo "-- the tool window closed first"
start_program
check "the main window is titled exactly" test "$(xdotool getwindowname "$(main_id)")" = "Quorvane Program"
check "the tool window is titled exactly" test "$(xdotool getwindowname "$(window_id ToolBar)")" = "ToolBar"
main_active() { [ "$(xdotool getactivewindow)" = "$(main_id)" ]; }
check "the main window is active" main_active
# What a window's properties say, read afresh at each look: the window manager sets the
# actions it allows, and its own state, a while after it has framed the window. What they
# must not say is looked for once the window manager has said what it allows.
# Read whole before grep looks: grep -q leaves at the first match, and xprop, still writing
# the icon, would end on a broken pipe that pipefail takes for a failure.
properties_say() { # title pattern
    local said
    said=$(window_property "$(window_id "$1")") && grep -q "$2" <<<"$said"
}
properties_never_say() { # title pattern
    local said
    said=$(window_property "$(window_id "$1")") && grep -q _NET_WM_ALLOWED_ACTIONS <<<"$said" && ! grep -q "$2" <<<"$said"
}
check "the tool window is a utility window" properties_say ToolBar "_NET_WM_WINDOW_TYPE(ATOM) = _NET_WM_WINDOW_TYPE_UTILITY"
check "the tool window has no task bar entry" properties_say ToolBar "_NET_WM_STATE_SKIP_TASKBAR"
check "the tool window has no owner" properties_never_say ToolBar WM_TRANSIENT_FOR
not_resizable() {
    local said min max
    said=$(window_property "$(window_id ToolBar)") || return 1
    min=$(grep "program specified minimum size" <<<"$said" | grep -o "[0-9]* by [0-9]*")
    max=$(grep "program specified maximum size" <<<"$said" | grep -o "[0-9]* by [0-9]*")
    [ -n "$min" ] && [ "$min" = "$max" ]
}
check "the tool window cannot be resized" not_resizable
check "the tool window offers no maximize" properties_never_say ToolBar "_NET_WM_ACTION_MAXIMIZE"
check "the main window is an ordinary window" properties_say "Quorvane Program" "_NET_WM_WINDOW_TYPE(ATOM) = _NET_WM_WINDOW_TYPE_NORMAL"
check "the main window can be maximized" properties_say "Quorvane Program" "_NET_WM_ACTION_MAXIMIZE_HORZ"
check "the main window is on the task bar" properties_never_say "Quorvane Program" "_NET_WM_STATE_SKIP_TASKBAR"

main=$(main_id)
xdotool windowminimize "$main"
check "the main window is minimized" window_gone "Quorvane Program"
check "minimizing the main window leaves the tool window shown" window_shown ToolBar
xdotool windowactivate "$main" 2>/dev/null || wmctrl -i -a "$main"
check "the main window comes back" window_shown "Quorvane Program"
check "the tool window is still shown with it" window_shown ToolBar

close_window ToolBar
check "the program goes on with the main window" program_running
click_canvas 40 50
check "clicks still place and draw" canvas_shows 43 50 ff0000
close_window "Quorvane Program"
status=0
program_exit_status || status=$?
check "closing the main window then ends the program" test "$status" -eq 0

echo "-- a dialog opened by a click in the tool window while the main window has the keyboard"
# The click opens the dialog before the window manager has made the ToolBar active (fluxbox).
make_bitmap "$WORK/level.bmp" 240 160
start_program "$WORK/level.bmp"
check "the main window has the keyboard" focused "Quorvane Program"
press load
answer_file_dialog "Open" ""
check "Esc in the dialog gives the keyboard to the tool window" focused ToolBar
xdotool key --clearmodifiers ctrl+q
status=0
program_exit_status || status=$?
check "Ctrl+Q there ends the program" test "$status" -eq 0

echo "-- the main window closed first"
start_program
click_canvas 40 50
close_window "Quorvane Program"
check "the program goes on with the tool window" program_running
check "the tool window is still shown" window_shown ToolBar
# Window managers pass the focus on to ordinary windows only.
check "the tool window gets the keyboard" focused ToolBar
xdotool key --clearmodifiers ctrl+s
check "keys reach it: Ctrl+S opens the save dialog" window_shown "Save As"
answer_file_dialog "Save As" ""
check "Esc in the dialog gives the keyboard back to the tool window" focused ToolBar
press add
type_vertex 0
press save
answer_file_dialog "Save As" "$WORK/closed.txt"
saved_with_two_vertices() { [ "$(head -c 5 "$WORK/closed.txt")" = "$(printf ' 1 \r\n')" ]; }
check "saving works with the main window closed" saved_with_two_vertices
press load
make_bitmap "$WORK/again.bmp" 120 80
answer_file_dialog Open "$WORK/again.bmp"
check "Load Image shows the main window again" window_shown "Quorvane Program"
press exit
status=0
program_exit_status || status=$?
check "Exit ends the program" test "$status" -eq 0

echo "-- ten starts on a busy machine: the keyboard in the main window from the first moment"
# As busy as the cores the test may use: window managers that focus each new window (fluxbox)
# would give the ToolBar the keys for a moment after the main window is up.
busy=()
for _ in $(seq "$(nproc)"); do
    sh -c 'while :; do :; done' &
    busy+=($!)
    PIDS+=($!)
done
for start in $(seq 10); do
    # Whose the keyboard is, from before the launch until both windows are up.
    (while :; do title_of "$(xdotool getwindowfocus 2>/dev/null || echo 0)"; done) >"$HARNESS/focus.log" 2>/dev/null &
    sampler=$!
    PIDS+=("$sampler")
    start_program
    check "start $start: the main window has the keyboard" focused "Quorvane Program"
    kill "$sampler"
    wait "$sampler" 2>/dev/null || true
    check "start $start: the ToolBar never had it" bash -c '! grep -qx ToolBar "$1"' - "$HARNESS/focus.log"
    xdotool key --clearmodifiers ctrl+q
    status=0
    program_exit_status || status=$?
    [ "$status" -eq 0 ] || fail "Ctrl+Q did not end the program: status $status"
done
kill "${busy[@]}"

echo "-- Exit with both windows open and unsaved vertices"
start_program
click_canvas 40 50
press exit
status=0
program_exit_status || status=$?
check "Exit ends the program at once, without a question" test "$status" -eq 0
check "no window is left" bash -c '! xdotool search --onlyvisible --name "^(Quorvane Program|ToolBar|Quorvane)$" | grep -q .'

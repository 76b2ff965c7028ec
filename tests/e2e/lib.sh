# SPDX-License-Identifier: MIT
# End-to-end tests: the built program in a real X server with a real window manager, driven
# and read only from outside, as a person would. Sourced by each test script.
#
# Nothing here waits on the clock alone. A step returns as soon as its input is with the X
# server, which hands the program its events in order; what must follow from a step is
# awaited as a condition (a window mapped, the focus on it, a pixel drawn, a file written),
# and `check` polls its condition until it holds or E2E_LIMIT seconds have passed. The limits
# are far above the slowest case seen on two loaded cores, so that they are met or missed
# only by the program.
#
# Every process a test starts is ended by its id when the test ends, however it ends. A test
# that fails says what the screen held (both windows' geometry, the server's stacking order,
# the focus) and leaves a screenshot in E2E_ARTIFACTS.
set -euo pipefail

QUORVANE=${QUORVANE:?path of the built program}
WORK=$(mktemp -d)
# The harness's own files, hidden from the tests' listings of the work folder.
HARNESS="$WORK/.e2e"
mkdir -p "$HARNESS"
PIDS=()
E2E_LIMIT=${E2E_LIMIT:-60}
E2E_ARTIFACTS=${E2E_ARTIFACTS:-$PWD/e2e-artifacts}
WM_STARTS=0

cleanup() {
    local pid
    for ((i = ${#PIDS[@]} - 1; i >= 0; i--)); do
        pid=${PIDS[i]}
        kill "$pid" 2>/dev/null || true
        # fluxbox sometimes ignores the request to end once its clients are gone.
        for _ in 1 2 3 4 5 6 7 8 9 10; do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
        kill -KILL "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    rm -rf "$WORK"
}
trap cleanup EXIT

# xwininfo and xprop about one window. Given no window (an empty id or 0, as for a window not
# mapped at that moment) both would wait for a click on the screen, for ever: here they fail.
is_window_id() { [[ $1 =~ ^(0x[0-9a-fA-F]+|[0-9]+)$ ]] && ! [[ $1 =~ ^(0x)?0+$ ]]; }
window_info() { # id [xwininfo options...]
    local id=$1
    shift
    is_window_id "$id" || return 1
    xwininfo "$@" -id "$id"
}
window_property() { # id [xprop arguments...]
    local id=$1
    shift
    is_window_id "$id" || return 1
    xprop -id "$id" "$@"
}

# A window's title, or "-" for none.
title_of() { xdotool getwindowname "$1" 2>/dev/null || echo -; }

# What the desktop shows now, for a failure's report.
describe_desktop() {
    local id title frame
    echo "-- the desktop at the failure ($E2E_WM, $E2E_SCREEN, scale $E2E_SCALE, window manager started $WM_STARTS time(s))"
    for title in "Quorvane Program" ToolBar; do
        if id=$(window_id "$title"); then
            frame=$(frame_of "$id" 2>/dev/null || echo none)
            echo "$title: window $id, client $(window_info "$id" | awk '/Absolute upper-left X/ {x = $4} /Absolute upper-left Y/ {y = $4} /Width:/ {w = $2} /Height:/ {h = $2} END {print w "x" h "+" x "+" y}'), frame $frame $(frame_rect "$title" 2>/dev/null | awk '{print $3 "x" $4 "+" $1 "+" $2}')"
        else
            echo "$title: not shown"
        fi
    done
    echo "stacking, topmost first (the server's own tree; a frame with the window it holds):"
    local frames=() client
    for client in $(xdotool search --onlyvisible --name . 2>/dev/null); do
        frames+=("$(frame_of "$client" 2>/dev/null) $(title_of "$client")")
    done
    xwininfo -root -children 2>/dev/null | awk '/^ +0x/ {print $1}' | while read -r id; do
        window_info "$id" 2>/dev/null | grep -q "IsViewable" || continue
        title=$(printf '%s\n' "${frames[@]}" | awk -v f="$id" '$1 == f {$1 = ""; print substr($0, 2); exit}')
        echo "  $id $(window_info "$id" | awk '/-geometry/ {print $2}') ${title:+\"$title\"}"
    done
    echo "_NET_CLIENT_LIST_STACKING, bottom first:"
    for id in $(xprop -root _NET_CLIENT_LIST_STACKING 2>/dev/null | grep -o '0x[0-9a-f]*'); do
        echo "  $id \"$(title_of "$id")\" $(window_property "$id" WM_CLASS 2>/dev/null | sed 's/.*= //')"
    done
    id=$(xdotool getwindowfocus 2>/dev/null || echo 0)
    echo "focus: $(printf '0x%x' "$id") \"$(title_of "$id")\"; active: $(xprop -root _NET_ACTIVE_WINDOW 2>/dev/null | sed 's/.*# //')"
    echo "-- the program's output"
    tail -n 20 "$WORK/program.log" 2>/dev/null || true
    echo "-- the window manager's output"
    tail -n 20 "$HARNESS/wm.log" 2>/dev/null || true
}

fail() {
    echo "FAIL: $*" >&2
    if [ -n "${DISPLAY:-}" ]; then
        describe_desktop >&2 || true
        local shot
        shot="$E2E_ARTIFACTS/$(basename "$0" .sh)-failure.png"
        mkdir -p "$E2E_ARTIFACTS" && import -window root "$shot" 2>/dev/null && echo "screenshot: $shot" >&2 || true
    fi
    exit 1
}

# Windows on the desktop that are not the program's, such as a helper's message box: their
# class is none of E2E_OWN_CLASSES (a regular expression).
E2E_OWN_CLASSES=${E2E_OWN_CLASSES:-quorvane}
foreign_windows() {
    local id class
    for id in $(xprop -root _NET_CLIENT_LIST 2>/dev/null | grep -o '0x[0-9a-f]*'); do
        # A window gone since the list was read (a question box just closed) has no class to
        # read: it is no window on the desktop.
        class=$(window_property "$id" WM_CLASS 2>/dev/null) || continue
        grep -qiE "\"($E2E_OWN_CLASSES)" <<<"$class" && continue
        # Looked at again: one of the program's own, mapped a moment ago, has its class by now,
        # and one that is still there without it is the desktop's.
        window_info "$id" >/dev/null 2>&1 || continue
        class=$(window_property "$id" WM_CLASS 2>/dev/null) || continue
        grep -qiE "\"($E2E_OWN_CLASSES)" <<<"$class" || echo "$id \"$(title_of "$id")\" $class"
    done
}

# The desktop holds only what the test put there: no window of another program, and no
# wallpaper helper ever started by the window manager.
desktop_clean() {
    local others
    others=$(foreign_windows)
    [ -z "$others" ] || fail "a window not of the program is on the desktop: $others"
    [ ! -s "$HARNESS/helpers-run" ] || fail "the window manager ran a helper: $(cat "$HARNESS/helpers-run")"
}

check() { # description, then a command that must succeed within E2E_LIMIT seconds
    local what=$1
    shift
    wait_until "$E2E_LIMIT" "$@" || fail "$what"
    [ -z "${DISPLAY:-}" ] || desktop_clean
    echo "ok (${SECONDS}s): $what"
}

# Polls until a command succeeds, for up to $1 seconds.
wait_until() {
    local timeout=$1
    shift
    local deadline=$((SECONDS + timeout))
    until "$@" >/dev/null 2>&1; do
        [ $SECONDS -lt $deadline ] || return 1
        sleep 0.05
    done
}

# The desktop each test runs on: the window manager (openbox, fluxbox or none), the screen's size in
# device pixels, and Qt's scale factor for the program.
E2E_WM=${E2E_WM:-openbox}
E2E_SCREEN=${E2E_SCREEN:-1024x768}
E2E_SCALE=${E2E_SCALE:-1}
echo "desktop: $E2E_WM, ${E2E_SCREEN}, scale $E2E_SCALE"

# Each window manager keeps its settings under a home of its own, away from the user's, set
# so that it pops nothing up: fluxbox sets no wallpaper (its style would, through fbsetbg,
# which shows a message box where it cannot), and runs no command at start. The helpers it
# could still reach are replaced by stand-ins that only record that they were called.
prepare_window_manager_home() {
    local home="$HARNESS/wm-home" helper
    mkdir -p "$home/.fluxbox" "$HARNESS/bin" "$HARNESS/wm-runtime"
    chmod 700 "$HARNESS/wm-runtime"
    for helper in fbsetbg fbsetroot xmessage fluxbox-update_configs; do
        printf '#!/bin/sh\necho "%s $*" >>"%s"\n' "$helper" "$HARNESS/helpers-run" >"$HARNESS/bin/$helper"
        chmod +x "$HARNESS/bin/$helper"
    done
    # "unset", not "none": with "none" fluxbox still runs `fbsetbg -z` to restore a wallpaper.
    echo "background: unset" >"$home/.fluxbox/overlay"
    cat >"$home/.fluxbox/init" <<INIT
session.configVersion: 13
session.styleFile: /usr/share/fluxbox/styles/Squared_for_Debian
session.styleOverlay: $home/.fluxbox/overlay
session.menuFile: $home/.fluxbox/menu
session.keyFile: $home/.fluxbox/keys
session.screen0.rootCommand:
session.screen0.toolbar.widthPercent: 100
session.screen0.toolbar.tools: prevworkspace, workspacename, nextworkspace, clock, prevwindow, nextwindow, iconbar, systemtray
INIT
    # The system's key and mouse bindings, as a new user gets them; no menu entries.
    cp /etc/X11/fluxbox/keys "$home/.fluxbox/keys" 2>/dev/null || : >"$home/.fluxbox/keys"
    : >"$home/.fluxbox/menu"
}

start_window_manager() {
    local home="$HARNESS/wm-home"
    local environment=(env HOME="$home" XDG_RUNTIME_DIR="$HARNESS/wm-runtime" PATH="$HARNESS/bin:$PATH")
    echo "-- start $((WM_STARTS + 1))" >>"$HARNESS/wm.log"
    case $E2E_WM in
    openbox) "${environment[@]}" openbox --sm-disable >>"$HARNESS/wm.log" 2>&1 & ;;
    fluxbox) "${environment[@]}" fluxbox -rc "$home/.fluxbox/init" >>"$HARNESS/wm.log" 2>&1 & ;;
    *) fail "no window manager $E2E_WM" ;;
    esac
    PIDS+=($!)
    WM_STARTS=$((WM_STARTS + 1))
}

# The window manager has taken the screen: it says so on the root window, has set the work
# area, and fluxbox shows its tool bar (a viewable window along the bottom of the screen).
window_manager_ready() {
    xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id" || return 1
    xprop -root _NET_WORKAREA | grep -q "= [0-9]" || return 1
    [ "$E2E_WM" = fluxbox ] || return 0
    local id
    for id in $(xdotool search --onlyvisible --maxdepth 1 --name '' 2>/dev/null); do
        window_info "$id" | grep -q -- "-geometry [0-9]*x[0-9]*+-\?[0-9]*-0$" && return 0
    done
    return 1
}

# "none" runs the program on the bare X server, where nothing frames, stacks or focuses.
window_manager_needed() { [ "$E2E_WM" != none ]; }

# A display of our own, and the window manager on it.
start_desktop() {
    local displayfile="$HARNESS/display"
    Xvfb -displayfd 4 -screen 0 "${E2E_SCREEN}x24" -nolisten tcp 4>"$displayfile" >"$HARNESS/xvfb.log" 2>&1 &
    PIDS+=($!)
    wait_until "$E2E_LIMIT" test -s "$displayfile" || fail "Xvfb did not start; it said: $(cat "$HARNESS/xvfb.log")"
    export DISPLAY=":$(cat "$displayfile")"
    prepare_window_manager_home
    # On a loaded machine a window manager now and then exits at start or never takes the
    # screen: it is started afresh, up to three times in all, and the log and the test's
    # artifacts say so.
    local attempt
    window_manager_needed || return 0
    for attempt in 1 2 3; do
        start_window_manager
        wait_until "$E2E_LIMIT" window_manager_ready && break
        kill -9 "${PIDS[-1]}" 2>/dev/null || true
        wait "${PIDS[-1]}" 2>/dev/null || true
        echo "$E2E_WM did not take the screen within ${E2E_LIMIT}s (start $attempt)"
        mkdir -p "$E2E_ARTIFACTS" && echo "$E2E_WM did not take the screen within ${E2E_LIMIT}s (start $attempt)" >>"$E2E_ARTIFACTS/window-manager-restarts.txt"
        [ "$attempt" -lt 3 ] || fail "$E2E_WM did not start"
        echo "starting $E2E_WM again"
    done
    [ "$WM_STARTS" -eq 1 ] || echo "note: this test needed $WM_STARTS starts of $E2E_WM"
}

# A window is managed: mapped, framed by the window manager (which tells its frame's extents)
# and in its list of clients.
window_managed() { # title
    local id
    id=$(window_id "$1") || return 1
    # On the bare server a window is as managed as it gets once it is mapped.
    window_manager_needed || return 0
    window_property "$id" _NET_FRAME_EXTENTS | grep -q "= [0-9]" || return 1
    xprop -root _NET_CLIENT_LIST | grep -q "$(printf '0x%x' "$id")"
}

# Starts the program in the work folder, so that the file dialogs open there, with the
# arguments given. What it keeps between runs (the unsaved outlines) goes to the work folder's
# hidden .state/, never to the user's own.
start_program() {
    (cd "$WORK" && HOME="$WORK" XDG_RUNTIME_DIR="$WORK" XDG_STATE_HOME="$WORK/.state" QT_SCALE_FACTOR="$E2E_SCALE" exec "$QUORVANE" "$@") >"$WORK/program.log" 2>&1 &
    PROGRAM=$!
    PIDS+=("$PROGRAM")
    wait_until "$E2E_LIMIT" window_managed "Quorvane Program" || fail "the main window did not appear"
    wait_until "$E2E_LIMIT" window_managed ToolBar || fail "the tool window did not appear"
    # The program keeps each window on the screen, moving it once it knows its frame, and the
    # tool window above the main window; the window manager fits each frame to its window (a
    # window that opens with a picture is resized as it is framed): until then a click could
    # land where a window was, and a frame read would be the wrong one.
    # Where that never comes (a fault the screens test reports), the test goes on after a
    # while and its own checks say what is wrong.
    wait_until 10 windows_settled || { echo "note: the windows did not settle on the screen"; describe_desktop; }
}

windows_settled() {
    frame_holds_client "Quorvane Program" && frame_holds_client ToolBar &&
        on_screen "Quorvane Program" && on_screen ToolBar && stacked_above ToolBar "Quorvane Program"
}

# The program's cursors from a theme of still images that name themselves, so that
# cursor_shape can tell them (the desktop theme's busy cursor is animated, and its frames carry
# no name). Before start_program.
use_named_cursors() {
    "${CURSOR_SHAPE:?path of the cursor_shape tool}" "$HARNESS/cursors" || fail "could not write the cursor theme"
    export XCURSOR_PATH="$HARNESS/cursors" XCURSOR_THEME=e2e
}

# The name of the cursor the X server shows now: left_ptr for the arrow, wait for the busy one.
cursor_shape() { "${CURSOR_SHAPE:?path of the cursor_shape tool}"; }

program_running() { kill -0 "$PROGRAM" 2>/dev/null; }

# Waits for the program to end and returns its exit status.
program_exit_status() {
    wait_until "$E2E_LIMIT" sh -c "! kill -0 $PROGRAM 2>/dev/null" || return 99
    local status=0
    wait "$PROGRAM" || status=$?
    return $status
}

window_id() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1 | grep .; }

window_shown() { window_id "$1" >/dev/null; }

window_gone() { ! xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | grep -q .; }

# Whether the keyboard's focus is on a window (the X server's own input focus, the one keys go
# to), given by its id.
focus_on() { # id
    [ "$(xdotool getwindowfocus 2>/dev/null)" = "$(($1))" ]
}

# Whether the keyboard's focus is on a window given by its title.
focused() { # title
    local id
    id=$(window_id "$1") && focus_on "$id"
}

# Gives a window the focus through the window manager and waits until keys go to it.
focus_window() { # id
    focus_on "$1" && return 0
    xdotool windowactivate "$1" 2>/dev/null || wmctrl -i -a "$(printf '0x%x' "$1")" 2>/dev/null || true
    wait_until "$E2E_LIMIT" focus_on "$1" || fail "the focus did not go to \"$(title_of "$1")\""
}

# The top-left corner of a window's client area on the screen.
client_origin() {
    window_info "$(window_id "$1")" | awk '/Absolute upper-left X/ {x = $4} /Absolute upper-left Y/ {y = $4} END {print x, y}'
}

# Moves the pointer and waits until it is there. (xdotool's --sync waits for a motion that
# never comes when the pointer is already in place.)
move_pointer() { # x y
    local at
    at=$(xdotool getmouselocation | awk '{print $1, $2}')
    [ "$at" = "x:$1 y:$2" ] || timeout "$E2E_LIMIT" xdotool mousemove --sync "$1" "$2" ||
        fail "the pointer did not get to ($1, $2)"
}

# A length in the program's pixels as device pixels on the screen, at the program's scale.
device() { awk -v v="$1" -v s="$E2E_SCALE" 'BEGIN { printf "%d", v * s + (v < 0 ? -0.5 : 0.5) }'; }

# Clicks at a point of a window's client area, in device pixels, as a person would: move
# there, then click. The server queues the press and release behind the motion, and the
# program takes its events in that order, so nothing needs to wait here; what the click does
# is awaited by the caller's checks.
click_at_device() { # title x y
    local ox oy
    read -r ox oy < <(client_origin "$1")
    move_pointer $((ox + $2)) $((oy + $3))
    xdotool click 1
}

# The same, at a point in the program's pixels.
click_in() { click_at_device "$1" "$(device "$2")" "$(device "$3")"; }

# The canvas lies at the main window's client origin; one canvas pixel is one pixel of the
# program (scaled, one screen pixel at scale 1) while the picture is not scrolled.
click_canvas() { click_in "Quorvane Program" "$1" "$2"; }

# Keys to the main window once it has the keyboard; what they do, the next step waits for.
keys() { # keys
    focus_window "$(window_id "Quorvane Program")"
    xdotool key --clearmodifiers "$@"
}

# The tool window's controls, at the centres of their places in the layout.
press() {
    case $1 in
    load) click_in ToolBar 36 76 ;;
    exit) click_in ToolBar 100 76 ;;
    save) click_in ToolBar 176 76 ;;
    add) click_in ToolBar 188 40 ;;
    lower-arrow) click_in ToolBar 136 45 ;;
    upper-arrow) click_in ToolBar 136 36 ;;
    vertex-box) click_in ToolBar 104 41 ;;
    *) fail "no control $1" ;;
    esac
}

# Selects the text box's text and types a new one. The click gives the tool window the focus
# through the window manager; the keys wait until they would reach it.
type_vertex() {
    press vertex-box
    wait_until "$E2E_LIMIT" focus_on "$(window_id ToolBar)" || fail "the click on the text box did not give the tool window the focus"
    xdotool key --clearmodifiers ctrl+a
    xdotool type --delay 30 "$1"
}

# Answers the open or save dialog by typing a path and pressing Enter; an empty path cancels.
# Returns once the dialog has closed.
answer_file_dialog() { # title path
    wait_until "$E2E_LIMIT" window_managed "$1" || fail "no \"$1\" dialog"
    focus_window "$(window_id "$1")"
    if [ -z "$2" ]; then
        xdotool key Escape
    else
        xdotool key --clearmodifiers ctrl+a
        xdotool type --delay 10 "$2"
        xdotool key Return
    fi
    wait_until "$E2E_LIMIT" window_gone "$1" || fail "the \"$1\" dialog stayed open"
}

# Save Collision Info, answered with a path.
save_as() { # path
    press save
    answer_file_dialog "Save As" "$1"
}

# Whether the clipboard holds something other than the harness's placeholder.
clipboard_taken() {
    local text
    text=$(xclip -o -selection clipboard -t UTF8_STRING 2>/dev/null) && [ -n "$text" ] && [ "$text" != "(e2e placeholder)" ]
}

# The text of the message box with that title, selected and copied as a person would (click
# into the text, Ctrl+A, Ctrl+C), then the box closed with Enter. The clipboard holds a
# placeholder until the box's text replaces it.
read_and_close_message() { # title
    wait_until "$E2E_LIMIT" window_managed "$1" || fail "no message box titled \"$1\""
    local id width
    id=$(window_id "$1")
    printf '(e2e placeholder)' | xclip -quiet -i -selection clipboard >/dev/null 2>&1 &
    PIDS+=($!)
    wait_until "$E2E_LIMIT" sh -c '[ "$(xclip -o -selection clipboard 2>/dev/null)" = "(e2e placeholder)" ]' ||
        fail "could not clear the clipboard"
    focus_window "$id"
    width=$(window_info "$id" | awk '/Width:/ {print $2}')
    click_at_device "$1" $((width / 2)) "$(device 22)"
    xdotool key --clearmodifiers ctrl+a
    xdotool key --clearmodifiers ctrl+c
    wait_until "$E2E_LIMIT" clipboard_taken || fail "the message box's text could not be copied"
    xclip -o -selection clipboard -t UTF8_STRING 2>/dev/null || true
    xdotool key Return
    wait_until "$E2E_LIMIT" window_gone "$1" || fail "the message box stayed open"
}

screenshot() { import -window root "$1"; }

# The colour of a screen pixel in a screenshot, as rrggbb.
pixel() { # file x y
    convert "$1" -format "%[hex:p{$2,$3}]" info: | tr 'A-F' 'a-f' | cut -c1-6
}

# The colour of a canvas pixel on the screen now.
canvas_pixel() { # x y
    local ox oy
    read -r ox oy < <(client_origin "Quorvane Program")
    screenshot "$WORK/now.png"
    pixel "$WORK/now.png" $((ox + $(device "$1"))) $((oy + $(device "$2")))
}

# Whether a canvas pixel shows a colour now; for check, which polls it.
canvas_shows() { # x y rrggbb
    [ "$(canvas_pixel "$1" "$2")" = "$3" ]
}

# Closes a window as its close box does, through the window manager, and waits until it is
# gone from the screen.
close_window() {
    wmctrl -c "$1" -F
    wait_until "$E2E_LIMIT" window_gone "$1" || fail "\"$1\" did not close"
}

# A 24-bit Windows bitmap, drawn by ImageMagick.
make_bitmap() { # path width height
    convert -size "$2x$3" gradient:'#a8d0f0-#f0e0b0' -fill '#3c9a3c' \
        -draw "ellipse $(($2 / 2)),$(($3 * 9 / 16)) $(($2 / 3)),$(($3 / 3)) 0,360" "BMP3:$1"
}

# The bytes of a collision file for a list of values, in the file's line form.
collision_lines() {
    local v
    for v in "$@"; do
        if [ "$v" -lt 0 ]; then printf '%s \r\n' "$v"; else printf ' %s \r\n' "$v"; fi
    done
}

# The window manager's frame around a window: its ancestor that is a child of the root.
frame_of() { # window id
    local id=$1 parent
    while :; do
        parent=$(window_info "$id" -tree | awk '/Parent window id:/ {print $4}')
        [ -n "$parent" ] || return 1
        [ "$(window_info "$parent" -tree | awk '/Parent window id:/ {print $4}')" != 0x0 ] || break
        id=$parent
    done
    printf '0x%x\n' "$id"
}

# Whether the first window is stacked above the second, as the X server stacks their frames
# (xwininfo lists the topmost first).
stacked_above() { # title title
    local upper lower
    upper=$(frame_of "$(window_id "$1")") && lower=$(frame_of "$(window_id "$2")") || return 1
    xwininfo -root -children | awk -v u="$upper" -v l="$lower" '
        $1 == u { pu = NR } $1 == l { pl = NR }
        END { exit !(pu && pl && pu < pl) }'
}

# A window's client area size in device pixels.
client_size() { # title
    window_info "$(window_id "$1")" | awk '/Width:/ {w = $2} /Height:/ {h = $2} END {print w, h}'
}

# Whether a window's client area has a size, in device pixels; for check, which polls it.
client_size_is() { # title width height
    [ "$(client_size "$1")" = "$2 $3" ]
}

# A window's frame as the window manager draws it, in device pixels: left top width height.
frame_rect() { # title
    window_info "$(frame_of "$(window_id "$1")")" |
        awk '/Absolute upper-left X/ {x = $4} /Absolute upper-left Y/ {y = $4}
             /Width:/ {w = $2} /Height:/ {h = $2} END {print x, y, w, h}'
}

# Whether the window manager has fitted a window's frame to its client area: the frame, its
# border included, is as large as the client area and the extents the window manager tells.
# Until then a frame read is the one the window had before its last resize.
frame_holds_client() { # title
    local id frame fw fh border cw ch left right top bottom
    id=$(window_id "$1") || return 1
    window_manager_needed || return 0
    frame=$(frame_of "$id") || return 1
    read -r fw fh border < <(window_info "$frame" | awk '/Width:/ {w = $2} /Height:/ {h = $2} /Border width:/ {b = $3} END {print w, h, b}')
    read -r cw ch < <(window_info "$id" | awk '/Width:/ {w = $2} /Height:/ {h = $2} END {print w, h}')
    IFS=', ' read -r left right top bottom < <(window_property "$id" _NET_FRAME_EXTENTS | sed 's/.*= //')
    [ -n "$bottom" ] && [ $((fw + 2 * border)) -eq $((cw + left + right)) ] &&
        [ $((fh + 2 * border)) -eq $((ch + top + bottom)) ]
}

# Whether a window, frame included, lies inside the screen.
on_screen() { # title
    local x y w h sw sh
    read -r x y w h < <(frame_rect "$1")
    IFS=x read -r sw sh <<<"$E2E_SCREEN"
    [ -n "$h" ] && [ "$x" -ge 0 ] && [ "$y" -ge 0 ] && [ $((x + w)) -le "$sw" ] && [ $((y + h)) -le "$sh" ]
}

# Turns the mouse wheel over a point of the screen: up, down, left or right, a number of
# notches, optionally with a modifier key held (shift, ctrl).
wheel() { # x y direction notches [modifier]
    local button
    case $3 in up) button=4 ;; down) button=5 ;; left) button=6 ;; right) button=7 ;; esac
    move_pointer "$1" "$2"
    [ -z "${5:-}" ] || xdotool keydown "$5"
    xdotool click --repeat "$4" --delay 15 "$button"
    [ -z "${5:-}" ] || xdotool keyup "$5"
}

# Drags from one point of the screen to another, with the left button or another: press,
# a motion halfway that starts the drag, the motion to the end, release.
drag() { # x1 y1 x2 y2 [button]
    local button=${5:-1}
    move_pointer "$1" "$2"
    xdotool mousedown "$button"
    move_pointer $((($1 + $3) / 2)) $((($2 + $4) / 2))
    move_pointer "$3" "$4"
    xdotool mouseup "$button"
}

# Where the pixels of one colour lie on the screen now, as x y width height of their bounds.
find_colour() { # rrggbb
    screenshot "$WORK/find.png"
    convert "$WORK/find.png" -fill black +opaque "#$1" -fill white -opaque "#$1" -format '%@' info: |
        sed 's/[x+]/ /g' | awk '{print $3, $4, $1, $2}'
}

# SPDX-License-Identifier: MIT
# End-to-end tests: the built program in a real X server with a real window manager, driven
# and read only from outside, as a person would. Sourced by each test script.
#
# Every process a test starts is ended by its id when the test ends, however it ends.
set -euo pipefail

QUORVANE=${QUORVANE:?path of the built program}
WORK=$(mktemp -d)
PIDS=()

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

fail() {
    echo "FAIL: $*" >&2
    if [ -n "${DISPLAY:-}" ]; then
        import -window root "$WORK/failure.png" 2>/dev/null && mkdir -p "${E2E_ARTIFACTS:-/tmp}" && cp "$WORK/failure.png" "${E2E_ARTIFACTS:-/tmp}/$(basename "$0" .sh)-failure.png" 2>/dev/null || true
    fi
    exit 1
}

check() { # description, then a command that must succeed
    local what=$1
    shift
    "$@" || fail "$what"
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

# The desktop each test runs on: the window manager (openbox or fluxbox), the screen's size in
# device pixels, and Qt's scale factor for the program.
E2E_WM=${E2E_WM:-openbox}
E2E_SCREEN=${E2E_SCREEN:-1024x768}
E2E_SCALE=${E2E_SCALE:-1}
echo "desktop: $E2E_WM, ${E2E_SCREEN}, scale $E2E_SCALE"

start_window_manager() {
    case $E2E_WM in
    openbox) HOME="$WORK/.wm-home" openbox --sm-disable >/dev/null 2>&1 & ;;
    fluxbox)
        # Its style would set a wallpaper through a helper that is not installed.
        mkdir -p "$WORK/.wm-home/.fluxbox"
        echo "background: none" >"$WORK/.wm-home/.fluxbox/overlay"
        HOME="$WORK/.wm-home" fluxbox >/dev/null 2>&1 &
        ;;
    *) fail "no window manager $E2E_WM" ;;
    esac
    PIDS+=($!)
}

# A display of our own, and the window manager on it.
start_desktop() {
    local displayfile="$WORK/display"
    Xvfb -displayfd 4 -screen 0 "${E2E_SCREEN}x24" -nolisten tcp 4>"$displayfile" >/dev/null 2>&1 &
    PIDS+=($!)
    wait_until 10 test -s "$displayfile" || fail "Xvfb did not start"
    export DISPLAY=":$(cat "$displayfile")"
    # Each window manager keeps its settings under a home of its own, away from the user's.
    mkdir -p "$WORK/.wm-home"
    # On a loaded machine a window manager now and then exits at start or never takes the
    # screen: start it afresh, up to three times, before calling the desktop broken.
    local attempt
    for attempt in 1 2 3; do
        start_window_manager
        wait_until 15 sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"' && break
        kill -9 "${PIDS[-1]}" 2>/dev/null || true
        [ "$attempt" -lt 3 ] || fail "$E2E_WM did not start"
        echo "$E2E_WM did not start; starting it again"
    done
    # fluxbox draws its tool bar a moment after it says it runs.
    sleep 0.5
}

# Starts the program in the work folder, so that the file dialogs open there, with the
# arguments given.
start_program() {
    (cd "$WORK" && HOME="$WORK" XDG_RUNTIME_DIR="$WORK" QT_SCALE_FACTOR="$E2E_SCALE" exec "$QUORVANE" "$@") >"$WORK/program.log" 2>&1 &
    PROGRAM=$!
    PIDS+=("$PROGRAM")
    wait_until 10 window_id "Quorvane Program" || fail "the main window did not appear"
    wait_until 10 window_id "ToolBar" || fail "the tool window did not appear"
    sleep 0.3
}

program_running() { kill -0 "$PROGRAM" 2>/dev/null; }

# Waits for the program to end and returns its exit status.
program_exit_status() {
    wait_until 10 sh -c "! kill -0 $PROGRAM 2>/dev/null" || return 99
    local status=0
    wait "$PROGRAM" || status=$?
    return $status
}

window_id() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1 | grep .; }

window_shown() { window_id "$1" >/dev/null; }

# The top-left corner of a window's client area on the screen.
client_origin() {
    xwininfo -id "$(window_id "$1")" | awk '/Absolute upper-left X/ {x = $4} /Absolute upper-left Y/ {y = $4} END {print x, y}'
}

# Moves the pointer and waits until it is there. (xdotool's --sync waits for a motion that
# never comes when the pointer is already in place.)
move_pointer() { # x y
    local at
    at=$(xdotool getmouselocation | awk '{print $1, $2}')
    [ "$at" = "x:$1 y:$2" ] || xdotool mousemove --sync "$1" "$2"
}

# A length in the program's pixels as device pixels on the screen, at the program's scale.
device() { awk -v v="$1" -v s="$E2E_SCALE" 'BEGIN { printf "%d", v * s + (v < 0 ? -0.5 : 0.5) }'; }

# Clicks at a point of a window's client area, in device pixels, as a person would: move
# there, then click.
click_at_device() { # title x y
    local ox oy
    read -r ox oy < <(client_origin "$1")
    move_pointer $((ox + $2)) $((oy + $3))
    sleep 0.05
    xdotool click 1
    sleep 0.15
}

# The same, at a point in the program's pixels.
click_in() { click_at_device "$1" "$(device "$2")" "$(device "$3")"; }

# The canvas lies at the main window's client origin; one canvas pixel is one pixel of the
# program (scaled, one screen pixel at scale 1) while the picture is not scrolled.
click_canvas() { click_in "Quorvane Program" "$1" "$2"; }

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

# Selects the text box's text and types a new one.
type_vertex() {
    press vertex-box
    xdotool key --clearmodifiers ctrl+a
    xdotool type --delay 30 "$1"
    sleep 0.2
}

# Answers the open or save dialog by typing a path and pressing Enter; an empty path cancels.
answer_file_dialog() { # title path
    wait_until 10 window_shown "$1" || fail "no \"$1\" dialog"
    xdotool windowactivate --sync "$(window_id "$1")" 2>/dev/null || true
    sleep 0.3
    if [ -z "$2" ]; then
        xdotool key Escape
    else
        xdotool key --clearmodifiers ctrl+a
        xdotool type --delay 10 "$2"
        sleep 0.2
        xdotool key Return
    fi
    wait_until 10 sh -c "! xdotool search --onlyvisible --name '^$1\$' | grep -q ." || fail "the \"$1\" dialog stayed open"
    sleep 0.3
}

# The text of the message box with that title, selected and copied as a person would (click
# into the text, Ctrl+A, Ctrl+C), then the box closed with Enter.
read_and_close_message() { # title
    wait_until 10 window_shown "$1" || fail "no message box titled \"$1\""
    local id width
    id=$(window_id "$1")
    xdotool windowactivate --sync "$id" 2>/dev/null || true
    width=$(xwininfo -id "$id" | awk '/Width:/ {print $2}')
    sleep 0.2
    click_at_device "$1" $((width / 2)) "$(device 22)"
    xdotool key --clearmodifiers ctrl+a
    sleep 0.1
    xdotool key --clearmodifiers ctrl+c
    sleep 0.2
    xclip -o -selection clipboard -t UTF8_STRING 2>/dev/null || true
    xdotool key Return
    wait_until 10 sh -c "! xdotool search --onlyvisible --name '^$1\$' | grep -q ." || fail "the message box stayed open"
    sleep 0.2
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

# Closes a window as its close box does, through the window manager.
close_window() { wmctrl -c "$1" -F; sleep 0.3; }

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
        parent=$(xwininfo -tree -id "$id" | awk '/Parent window id:/ {print $4}')
        [ -n "$parent" ] || return 1
        [ "$(xwininfo -tree -id "$parent" | awk '/Parent window id:/ {print $4}')" != 0x0 ] || break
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
    xwininfo -id "$(window_id "$1")" | awk '/Width:/ {w = $2} /Height:/ {h = $2} END {print w, h}'
}

# A window's frame as the window manager draws it, in device pixels: left top width height.
frame_rect() { # title
    xwininfo -id "$(frame_of "$(window_id "$1")")" |
        awk '/Absolute upper-left X/ {x = $4} /Absolute upper-left Y/ {y = $4}
             /Width:/ {w = $2} /Height:/ {h = $2} END {print x, y, w, h}'
}

# Whether a window, frame included, lies inside the screen.
on_screen() { # title
    local x y w h sw sh
    read -r x y w h < <(frame_rect "$1")
    IFS=x read -r sw sh <<<"$E2E_SCREEN"
    [ -n "$h" ] && [ "$x" -ge 0 ] && [ "$y" -ge 0 ] && [ $((x + w)) -le "$sw" ] && [ $((y + h)) -le "$sh" ]
}

# Turns the mouse wheel over a point of the screen: up, down, left or right, a number of
# notches, optionally with Shift held.
wheel() { # x y direction notches [shift]
    local button
    case $3 in up) button=4 ;; down) button=5 ;; left) button=6 ;; right) button=7 ;; esac
    move_pointer "$1" "$2"
    [ -z "${5:-}" ] || xdotool keydown shift
    xdotool click --repeat "$4" --delay 15 "$button"
    [ -z "${5:-}" ] || xdotool keyup shift
    sleep 0.3
}

# Drags from one point of the screen to another, with the left button or another.
drag() { # x1 y1 x2 y2 [button]
    local button=${5:-1}
    move_pointer "$1" "$2"
    xdotool mousedown "$button"
    sleep 0.05
    xdotool mousemove --sync $((($1 + $3) / 2)) $((($2 + $4) / 2))
    sleep 0.05
    xdotool mousemove "$3" "$4"
    sleep 0.05
    xdotool mouseup "$button"
    sleep 0.3
}

# Where the pixels of one colour lie on the screen now, as x y width height of their bounds.
find_colour() { # rrggbb
    screenshot "$WORK/find.png"
    convert "$WORK/find.png" -fill black +opaque "#$1" -fill white -opaque "#$1" -format '%@' info: |
        sed 's/[x+]/ /g' | awk '{print $3, $4, $1, $2}'
}

#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Editing an opened outline with the mouse and the main window's keys, as the window system
# delivers them: a right click picks the vertex whose circle is nearest, Delete removes it,
# Shift+click inserts into the nearest edge, Insert at the middle of the current edge, the
# arrows nudge (a run of them one undo step), and a press on the current vertex's circle drags
# it, shown live. Each gesture again zoomed in (2x, 4x) and out (1/2): the reach of a marker is
# in screen pixels, the arrows move by picture pixels, and the dragged vertex stays under the
# pointer. F7 selects the next problem's vertex, and Ctrl+T traces the picture into the
# outline, which one undo takes back. What is seen is what is saved; also at a fractional
# scale factor, where a screen pixel of the canvas is no device pixel.
source "$(dirname "$0")/lib.sh"
start_desktop

make_bitmap "$WORK/level.bmp" 240 160
collision_lines 3 40 30 200 30 200 130 40 130 > "$WORK/level.txt"
start_program "$WORK/level.bmp" "$WORK/level.txt"
check "the outline is drawn at once" canvas_shows 40 30 ff0000

holds() { # name, then the values the file must hold
    local path="$WORK/$1.txt"
    shift
    collision_lines "$@" > "$WORK/expected-$(basename "$path")"
    cmp "$path" "$WORK/expected-$(basename "$path")"
}
# Saved under a name of its own, then checked until the file holds the values (the check
# polls, so the save is not part of it).
saved() { # description name values...
    local what=$1
    shift
    save_as "$WORK/$1.txt"
    check "$what" holds "$@"
}
at_canvas() { # x y: the pointer over a canvas pixel
    local ox oy
    read -r ox oy < <(client_origin "Quorvane Program")
    move_pointer $((ox + $(device "$1"))) $((oy + $(device "$2")))
}

# A right click three pixels off vertex 1's centre picks it; Delete removes it.
at_canvas 203 32
xdotool click 3
keys Delete
saved "a right click picks vertex 1 and Delete removes it" picked-deleted 2 40 30 200 130 40 130

# Shift+click above the first edge inserts there; Insert adds the middle of the edge after it.
at_canvas 120 27
xdotool keydown shift click 1 keyup shift
saved "Shift+click inserts into the nearest edge" inserted 3 40 30 120 27 200 130 40 130
keys Insert
saved "Insert adds the middle of the current vertex's edge" middle 4 40 30 120 27 160 78 200 130 40 130

# Three Right and a Shift+Down, then one Ctrl+Z takes the whole run back.
keys Right Right Right shift+Down
saved "the arrows nudge by one pixel, ten with Shift" nudged 4 40 30 120 27 163 88 200 130 40 130
keys ctrl+z
saved "one undo takes the run of nudges back" nudges-undone 4 40 30 120 27 160 78 200 130 40 130

# A press on the current vertex's circle drags it: shown under the pointer while held.
at_canvas 161 79
xdotool mousedown 1
at_canvas 130 100
at_canvas 100 110
check "while held, the dragged vertex is drawn under the pointer" canvas_shows 100 110 ff0000
xdotool mouseup 1
saved "the release places the dragged vertex" dragged 4 40 30 120 27 100 110 200 130 40 130
keys ctrl+z
saved "one undo takes the drag back" drag-undone 4 40 30 120 27 160 78 200 130 40 130

# Zoomed in by the wheel about vertex 0: its circle stays under the pointer, where a right
# click picks it; Right moves it one picture pixel, Delete removes another.
read -r ox oy < <(client_origin "Quorvane Program")
focus_window "$(window_id "Quorvane Program")"
wheel $((ox + $(device 40))) $((oy + $(device 30))) up 2 ctrl
xdotool click 3
keys Right
keys ctrl+0
saved "zoomed, a right click picks and Right nudges one picture pixel" \
    zoomed 4 41 30 120 27 160 78 200 130 40 130

# A new vertex, never placed, is the one problem: F7 from vertex 1 selects it, and the next
# click places it; with no problem left, F7 leaves the selection where it is.
press add
type_vertex 1
keys F7
click_canvas 20 140
saved "F7 selects the vertex of the next problem" checked 5 41 30 120 27 160 78 200 130 40 130 20 140
keys F7
click_canvas 22 142
saved "F7 without a problem selects nothing else" rechecked 5 41 30 120 27 160 78 200 130 40 130 22 142

# Ctrl+T traces a yellow box on flat blue, corner to corner of its pixels; Ctrl+Z takes it back.
convert -size 240x160 xc:'#3050a0' -fill '#f0c020' -draw "rectangle 60,40 180,120" "BMP3:$WORK/sprite.bmp"
press load
answer_file_dialog Open "$WORK/sprite.bmp"
keys ctrl+t
saved "Ctrl+T traces the picture into the outline" traced 3 60 40 181 40 181 121 60 121
keys ctrl+z
saved "one undo takes the trace back" trace-undone 5 41 30 120 27 160 78 200 130 40 130 22 142
check "the program goes on" program_running
keys ctrl+q
check "Ctrl+Q ends the program" sh -c "! kill -0 $PROGRAM 2>/dev/null"

# The rest on a picture larger than the screen, which can be zoomed out, zoomed by the wheel
# about the canvas's first pixel with the view unscrolled: a picture pixel's place on the
# screen then follows from the level alone.
make_bitmap "$WORK/large.bmp" 1600 1200
collision_lines 3 21 13 61 13 61 41 21 41 > "$WORK/square.txt"
in=1 out=1
# The screen pixel of the canvas that shows a picture pixel's centre, and the device pixel
# (from the client's corner) inside a screen pixel.
screen_pixel() { echo $(((($1 * in) + in / 2) / out)); }
inside() { awk -v v="$1" -v s="$E2E_SCALE" 'BEGIN { printf "%d", (v + 0.5) * s }'; }
at_picture() { # x y [dx dy]: the pointer on a picture pixel, or that many screen pixels off it
    local ox oy
    read -r ox oy < <(client_origin "Quorvane Program")
    move_pointer $((ox + $(inside $(($(screen_pixel "$1") + ${3:-0}))))) \
        $((oy + $(inside $(($(screen_pixel "$2") + ${4:-0})))))
}
# Whether the screen shows red at a device pixel or beside it (a device pixel can show the
# screen pixel next to the one it lies in).
red_near() { # x y
    screenshot "$WORK/now.png"
    convert "$WORK/now.png" -crop "3x3+$(($1 - 1))+$(($2 - 1))" +repage -format '%[hex:p{0,0}] %[hex:p{1,1}] %[hex:p{2,2}] %[hex:p{1,0}] %[hex:p{0,1}] %[hex:p{2,1}] %[hex:p{1,2}]' info: |
        tr 'A-F' 'a-f' | grep -q 'ff0000'
}
red_at_pointer() { red_near $(xdotool getmouselocation | sed 's/[xy]://g' | cut -d' ' -f1,2); }
zoomed_gestures() { # name in out notches direction
    in=$2 out=$3
    start_program "$WORK/large.bmp" "$WORK/square.txt"
    read -r ox oy < <(client_origin "Quorvane Program")
    focus_window "$(window_id "Quorvane Program")"
    wheel "$ox" "$oy" "$5" "$4" ctrl
    # At a fractional scale the zoom keeps a point a part of a screen pixel off the pointer's
    # (Qt maps it through the window's rounded place), which can scroll by a screen pixel:
    # the wheel, upwards and with Shift sideways, takes the view back to the corner.
    wheel "$ox" "$oy" up 1
    wheel "$ox" "$oy" up 1 shift
    check "$1: vertex 1 is drawn where the level puts it" \
        red_near $((ox + $(inside "$(screen_pixel 61)"))) $((oy + $(inside "$(screen_pixel 13)")))
    # Vertex 1 picked by a right click the marker's reach less one screen pixel off its
    # centre, and deleted; vertex 2 is current.
    at_picture 61 13 5 0
    xdotool click 3
    keys Delete
    # Shift+click left of the closing edge inserts after the last vertex; Insert adds the middle
    # of its edge back to vertex 0, which Right, Right and Down move by picture pixels.
    at_picture 17 27
    xdotool keydown shift click 1 keyup shift
    keys Insert Right Right Down
    # The press on the nudged vertex drags it; while held it is under the pointer.
    at_picture 21 21
    xdotool mousedown 1
    at_picture 27 25
    at_picture 33 29
    check "$1: while held, the dragged vertex is under the pointer" red_at_pointer
    xdotool mouseup 1
    saved "$1: a pick, Delete, Shift+click, Insert, the arrows and a drag" "$1" \
        4 21 13 61 41 21 41 17 27 33 29
    keys ctrl+q
    check "$1: Ctrl+Q ends the program" sh -c "! kill -0 $PROGRAM 2>/dev/null"
}
zoomed_gestures zoomed-2x 2 1 1 up
zoomed_gestures zoomed-4x 4 1 3 up
zoomed_gestures zoomed-half 1 2 1 down

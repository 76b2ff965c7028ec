#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Editing an opened outline with the mouse and the main window's keys, as the window system
# delivers them: a right click picks the vertex whose circle is nearest, Delete removes it,
# Shift+click inserts into the nearest edge, Insert at the middle of the current edge, the
# arrows nudge (a run of them one undo step), and a press on the current vertex's circle drags
# it, shown live; zoomed in, a right click still picks and the arrows nudge by picture pixels.
# F7 selects the next problem's vertex, and Ctrl+T traces the picture into the outline, which
# one undo takes back. What is seen is what is saved.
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

#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Zoom on the main window as the window system delivers it: Ctrl with the wheel zooms about
# the pointer, so the picture pixel under it is the one a click there stores; Ctrl+Plus and
# Ctrl+= zoom about the middle of the view, where at 8x a click stores the pixel whose square
# it lands on; the markers keep their size on the screen; Ctrl+0 and Ctrl+9 go back to 1:1 for a
# picture that fits. What is seen is what is saved. At scale 1: the squares are screen pixels.
source "$(dirname "$0")/lib.sh"
start_desktop

make_bitmap "$WORK/level.bmp" 240 160
start_program "$WORK/level.bmp"

# The main window at start is larger than the picture: a size read before the picture is fitted
# is the start's.
check "the picture opened: the main window's client area is fitted to it" \
    client_size_is "Quorvane Program" "$(device 240)" "$(device 160)"
read -r width height < <(client_size "Quorvane Program")
picture_colour() { convert "$WORK/level.bmp" -format "%[hex:p{$1,$2}]" info: | tr 'A-F' 'a-f' | cut -c1-6; }

saved() { # path, then the values the file must hold
    local path=$1
    shift
    collision_lines "$@" > "$WORK/expected.txt"
    cmp "$path" "$WORK/expected.txt"
}

# Two notches up over canvas pixel (60, 40): 3x, the same pixel under the pointer.
read -r ox oy < <(client_origin "Quorvane Program")
focus_window "$(window_id "Quorvane Program")"
wheel $((ox + $(device 60))) $((oy + $(device 40))) up 2 ctrl
xdotool click 1
# Its marker on the middle of the pixel's square: 61, 41 on the screen (scrolled by 120, 80).
check "the marker is drawn at 3x where the pointer is" canvas_shows 64 41 ff0000
save_as "$WORK/wheel.txt"
check "Ctrl with the wheel keeps the pixel under the pointer: the click there stores it" saved "$WORK/wheel.txt" 0 60 40

keys ctrl+0
check "Ctrl+0 goes back to 1:1: the marker shows beside the same pixel" canvas_shows 63 40 ff0000
check "at 1:1 the picture shows where the marker's ring is not" canvas_shows 65 40 "$(picture_colour 65 40)"

# Vertex 0 on the middle of the canvas, (120, 80), then 2x, 3x, 4x, 6x and 8x about the middle
# of the view, which keeps it in sight. Its marker is found on the screen as it is drawn.
click_canvas 120 80
check "the marker is drawn at 1:1" canvas_shows 123 80 ff0000
marker() { read -r mx my mw mh < <(find_colour ff0000); }
# Each step moves the marker away from the middle of the view and keeps its size: seen moved,
# the step is done.
zoom_step() { # key
    marker
    local before="$mx $my"
    moved() { marker; [ "$mw $mh" = "7 7" ] && [ "$mx $my" != "$before" ]; }
    keys "$1"
    check "$1 zooms in about the middle of the view, the marker keeping its size" moved
}
for key in ctrl+plus ctrl+plus ctrl+plus ctrl+equal ctrl+equal; do zoom_step $key; done
# Now at 8x: the vertex's square is 8 screen pixels across, its marker 7 on the middle of it.
# Three squares right and two down from the vertex's, on the far part of that square.
cx=$((mx + 3)) cy=$((my + 3))
move_pointer $((cx + 8 * 3 + 3)) $((cy + 8 * 2 + 2))
xdotool click 1
moved_by() { marker; [ "$mx $my $mw $mh" = "$((cx - 3 + $1)) $((cy - 3 + $2)) 7 7" ]; }
check "the marker moves to the middle of the square clicked" moved_by 24 16
check "at 8x the picture shows just beyond the marker" \
    canvas_shows $((cx + 24 + 5 - ox)) $((cy + 16 - oy)) "$(picture_colour 124 82)"
save_as "$WORK/eight.txt"
check "a click at 8x stores the picture pixel under it" saved "$WORK/eight.txt" 0 123 82

keys ctrl+9
check "Ctrl+9 fits the picture, which fits at 1:1" canvas_shows 126 82 ff0000
check "zooming changed neither window's size" client_size_is "Quorvane Program" "$width" "$height"
check "the program goes on" program_running

# The pointer at rest on the canvas: Ctrl+Plus moves the picture under it, and a click there
# without a move stores the pixel shown under it now, the one a move to it would give.
read -r ox oy < <(client_origin "Quorvane Program")
rest_x=$((ox + $(device 180))) rest_y=$((oy + $(device 100)))
move_pointer $((rest_x + 1)) "$rest_y"
move_pointer "$rest_x" "$rest_y"
zoom_step ctrl+plus
xdotool click 1
save_as "$WORK/still.txt"
move_pointer $((rest_x + 1)) "$rest_y"
move_pointer "$rest_x" "$rest_y"
xdotool click 1
save_as "$WORK/moved.txt"
check "a click after zooming under a pointer at rest stores the pixel under it" cmp "$WORK/still.txt" "$WORK/moved.txt"
check "the program goes on" program_running

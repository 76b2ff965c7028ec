#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The typical use: load a bitmap, place vertices with Add New Vertex between, go back to a
# vertex with the selector and place it again, save, and read the file's bytes.
source "$(dirname "$0")/lib.sh"
start_desktop
start_program

make_bitmap "$WORK/sprite.bmp" 240 160
press load
answer_file_dialog Open "$WORK/sprite.bmp"
check "the main window's client area is fitted to the picture" client_size_is "Quorvane Program" 240 160

points=("60 90" "120 40" "180 90" "150 140" "90 140")
first=1
for p in "${points[@]}"; do
    [ $first = 1 ] || press add
    first=0
    click_canvas $p
done
# Back to vertex 1 with the text box, and placed again.
type_vertex 1
click_canvas 120 30
# And to vertex 3 with the scroll bar's arrows: 1 -> 2 -> 3.
press lower-arrow
press lower-arrow
click_canvas 150 135

# One picture of the screen that shows the last vertex placed again (its ring, the new ends
# of its edges) holds everything the clicks before drew; the client area's origin is read with
# it, for the checks that read that picture.
outline_shown() {
    read -r ox oy < <(client_origin "Quorvane Program")
    screenshot "$WORK/outline.png"
    [ "$(pixel "$WORK/outline.png" $((ox + 153)) $((oy + 135)))" = ff0000 ] &&
        [ "$(pixel "$WORK/outline.png" $((ox + 153)) $((oy + 140)))" != ff0000 ]
}
check "the last vertex is drawn where it was placed again" outline_shown
check "a marker's ring is red" test "$(pixel "$WORK/outline.png" $((ox + 63)) $((oy + 90)))" = ff0000
check "an edge's midpoint is red" test "$(pixel "$WORK/outline.png" $((ox + 90)) $((oy + 60)))" = ff0000
check "the closing edge is drawn" test "$(pixel "$WORK/outline.png" $((ox + 75)) $((oy + 115)))" = ff0000
# The picture in the README: the two windows, frames included, cut from the screen and set
# side by side without the desktop between them.
cut_window() { # title output
    local id x y w h left right top bottom
    id=$(window_id "$1")
    read -r x y w h < <(window_info "$id" | awk '/Absolute upper-left X/ {x = $4} /Absolute upper-left Y/ {y = $4}
        /Width:/ {w = $2} /Height:/ {h = $2} END {print x, y, w, h}')
    IFS=', ' read -r left right top bottom < <(window_property "$id" _NET_FRAME_EXTENTS | sed 's/.*= //')
    convert "$WORK/outline.png" -crop "$((w + left + right))x$((h + top + bottom))+$((x - left))+$((y - top))" +repage "$2"
}
cut_window "Quorvane Program" "$WORK/main.png"
cut_window ToolBar "$WORK/tools.png"
mkdir -p "${E2E_ARTIFACTS:-$WORK}"
convert -background none "$WORK/main.png" -size 12x1 xc:none "$WORK/tools.png" -gravity North +append +repage \
    "${E2E_ARTIFACTS:-$WORK}/screenshot.png"
[ -z "${QUORVANE_DOCS:-}" ] || cp "${E2E_ARTIFACTS:-$WORK}/screenshot.png" "$QUORVANE_DOCS/screenshot.png"

press save
answer_file_dialog "Save As" "$WORK/sprite"
collision_lines 4 60 90 120 30 180 90 150 135 90 140 > "$WORK/expected.txt"
check "the collision file is saved with the default extension" test -s "$WORK/sprite.txt"
check "the collision file is byte-exact" cmp "$WORK/sprite.txt" "$WORK/expected.txt"

press exit
status=0
program_exit_status || status=$?
check "Exit ends the program" test "$status" -eq 0

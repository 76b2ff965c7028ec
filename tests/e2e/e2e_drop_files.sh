#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Files dropped on the windows through the X drag-and-drop protocol, as a file manager drops
# them: a picture loads as Load Image loads it, a collision file replaces the outline and shows
# at once, and a malformed one is answered with "Error opening File" and changes nothing.
source "$(dirname "$0")/lib.sh"
XDND_DROP=${XDND_DROP:?path of the drop tool}
start_desktop
start_program

# Drops files at a point of a window's client area, in the program's pixels.
drop_on() { # title x y path...
    local ox oy title=$1 x=$2 y=$3
    shift 3
    read -r ox oy < <(client_origin "$title")
    "$XDND_DROP" "$(window_id "$title")" $((ox + $(device "$x"))) $((oy + $(device "$y"))) "$@"
}
shows() { [ "$(canvas_pixel "$1" "$2")" = "$3" ]; } # x y rrggbb

make_bitmap "$WORK/level.bmp" 260 180
collision_lines 2 40 30 200 50 120 140 > "$WORK/level.txt"

check "the main window takes a dropped picture" drop_on "Quorvane Program" 20 20 "$WORK/level.bmp"
# The main window at start is larger than the picture: only its client area fitted to the
# picture says that the picture loaded.
fits_picture() { client_size_is "Quorvane Program" "$(device 260)" "$(device 180)"; }
check "the picture loads: the main window fits it" fits_picture
background=$(convert "$WORK/level.bmp" -format "%[hex:p{40,30}]" info: | tr 'A-F' 'a-f' | cut -c1-6)

check "the tool window takes a dropped outline" drop_on ToolBar 20 10 "$WORK/level.txt"
check "the outline is drawn at once" shows 40 30 ff0000
save_as "$WORK/saved.txt"
check "the outline is the file's" cmp "$WORK/saved.txt" "$WORK/level.txt"

head -c 25 "$WORK/level.txt" > "$WORK/short.txt"
check "the main window takes a dropped file" drop_on "Quorvane Program" 20 20 "$WORK/short.txt"
text=$(read_and_close_message Error)
check "a malformed outline is answered with Error opening File" grep -q "Error opening File" <<<"$text"
check "the outline is still drawn" shows 40 30 ff0000
save_as "$WORK/saved-again.txt"
check "and is still the file's" cmp "$WORK/saved-again.txt" "$WORK/level.txt"
# A name that is no UTF-8, its bytes sent as they are; beside it the file that its UTF-8
# spelling (U+FFFD for the byte) would name.
odd=$'pic\xe9.txt'
collision_lines 2 30 25 150 60 90 120 > "$WORK/$odd"
collision_lines 1 5 5 6 6 > "$WORK/"$'pic\xef\xbf\xbd.txt'
check "a name that is no UTF-8 is dropped" drop_on "Quorvane Program" 20 20 "$WORK/$odd"
check "its own outline is drawn" shows 30 25 ff0000
save_as "$WORK/saved-odd.txt"
check "and is its file's" cmp "$WORK/saved-odd.txt" "$WORK/$odd"
check "the program goes on" program_running

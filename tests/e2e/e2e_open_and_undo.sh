#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Coming back to an outline: a picture and a collision file named on the command line, in
# either order or the outline alone, open with the windows, the outline drawn at once; Ctrl+Z and Ctrl+Shift+Z in either window undo
# and redo the edits, and what is seen is what is saved. A malformed collision file on the
# command line is answered with "Error opening File" and leaves the picture and the windows.
source "$(dirname "$0")/lib.sh"
start_desktop

make_bitmap "$WORK/level.bmp" 240 160
collision_lines 2 40 30 200 50 120 140 > "$WORK/level.txt"
start_program "$WORK/level.bmp" "$WORK/level.txt"

shows() { [ "$(canvas_pixel "$1" "$2")" = "$3" ]; } # x y rrggbb
# The main window at start is larger than the picture: only its client area fitted to the
# picture says that the picture opened.
fits_picture() { client_size_is "Quorvane Program" "$(device 240)" "$(device 160)"; }
check "the picture opened: the main window fits it" fits_picture
check "the outline is drawn at once" shows 40 30 ff0000
background=$(convert "$WORK/level.bmp" -format "%[hex:p{40,30}]" info: | tr 'A-F' 'a-f' | cut -c1-6)

# Its last vertex is selected: a click moves vertex 2.
click_canvas 100 100
check "a click moves the last vertex" shows 100 100 ff0000

# Keys to a window once it has the keyboard; what they do, the next step waits for (the server
# delivers them before anything sent after them).
keys() { # window keys
    focus_window "$(window_id "$1")"
    xdotool key --clearmodifiers "$2"
}
save_as() { # path
    press save
    answer_file_dialog "Save As" "$1"
}

keys ToolBar ctrl+z
save_as "$WORK/undone-click.txt"
check "Ctrl+Z in the tool window undoes the click" cmp "$WORK/undone-click.txt" "$WORK/level.txt"

keys "Quorvane Program" ctrl+z
check "Ctrl+Z in the main window undoes the opening: the picture shows where the outline was" \
    shows 40 30 "$background"

keys "Quorvane Program" ctrl+shift+z
keys ToolBar ctrl+shift+z
check "Ctrl+Shift+Z redoes both" shows 100 100 ff0000
save_as "$WORK/redone.txt"
collision_lines 2 40 30 200 50 100 100 > "$WORK/expected.txt"
check "what is seen is what is saved" cmp "$WORK/redone.txt" "$WORK/expected.txt"

# The program again, with an outline that is cut short.
kill "$PROGRAM"
wait "$PROGRAM" 2>/dev/null || true
head -c 20 "$WORK/level.txt" > "$WORK/short.txt"
start_program "$WORK/level.bmp" "$WORK/short.txt"
text=$(read_and_close_message Error)
check "a malformed outline is answered with Error opening File" grep -q "Error opening File" <<<"$text"
check "the picture is there all the same" canvas_shows 40 30 "$background"
press save
text=$(read_and_close_message Quorvane)
check "the outline is still the one unset vertex" grep -q "No vertices have been set" <<<"$text"

# The files told by their contents, in either order: the outline named first, then alone.
kill "$PROGRAM"
wait "$PROGRAM" 2>/dev/null || true
start_program "$WORK/level.txt" "$WORK/level.bmp"
check "outline first: the picture opened all the same" fits_picture
check "and the outline is drawn" shows 40 30 ff0000
kill "$PROGRAM"
wait "$PROGRAM" 2>/dev/null || true
start_program "$WORK/level.txt"
save_as "$WORK/alone.txt"
check "an outline alone opens as an outline, not as a picture" cmp "$WORK/alone.txt" "$WORK/level.txt"
check "the program goes on" program_running

#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A load keeps the windows busy: the busy cursor shows over both windows for the whole decode,
# the progress dialog included, while the dialog itself keeps the usual pointer for its Cancel;
# and a click on the canvas or a key given meanwhile is dropped, not replayed on the new
# picture.
source "$(dirname "$0")/lib.sh"
start_desktop
use_named_cursors
start_program

make_bitmap "$WORK/first.bmp" 400 300
# Long enough to decode that the progress dialog shows: a progressive JPEG of 64 million
# pixels of noise, which also compresses poorly.
noise_jpeg() { # path width height
    convert -size 500x500 xc:gray50 -seed 7 +noise Gaussian -write mpr:tile +delete \
        -size "$2x$3" tile:mpr:tile -interlace Plane -quality 95 "$1"
}
noise_jpeg "$WORK/large.jpg" 8000 8000
# And one that decodes in a fraction of a second, with no dialog.
noise_jpeg "$WORK/quick.jpg" 3200 2400

press load
answer_file_dialog Open "$WORK/first.bmp"
check "the first picture is on the canvas" client_size_is "Quorvane Program" "$(device 400)" "$(device 300)"
click_canvas 40 30
check "vertex 0 is placed" canvas_shows 40 30 ff0000

# The program is stopped while the screen is read, so that what is read is the decode's: the X
# server shows each window's cursor by itself.
pause_program() { kill -STOP "$PROGRAM"; }
resume_program() { kill -CONT "$PROGRAM"; }
cursor_is() { [ "$(cursor_shape)" = "$1" ]; }
not_busy() { ! cursor_is wait; }
progress_dialog() { # the program's third window, the progress dialog's
    local id
    for id in $(xdotool search --onlyvisible --class quorvane 2>/dev/null); do
        case $(title_of "$id") in "Quorvane Program" | ToolBar) ;; *) echo "$id" && return 0 ;; esac
    done
    return 1
}

read -r ox oy < <(client_origin "Quorvane Program")
press load
move_pointer $((ox + $(device 259))) $((oy + $(device 200)))
answer_file_dialog Open "$WORK/large.jpg"
check "the busy cursor shows as the load starts" cursor_is wait
pause_program
xdotool click 1
xdotool key --clearmodifiers ctrl+z
check "the click and the key came while the busy cursor showed" cursor_is wait
resume_program

check "the progress dialog shows" progress_dialog
dialog=$(progress_dialog)
pause_program
check "the busy cursor shows over the main window under the progress dialog" cursor_is wait
read -r tx ty < <(client_origin ToolBar)
move_pointer $((tx + $(device 10))) $((ty + $(device 10)))
check "and over the tool window" cursor_is wait
move_pointer $((tx + $(device 104))) $((ty + $(device 41)))
check "and over the tool window's text box" cursor_is wait
read -r dx dy dw dh < <(window_info "$dialog" | awk '/Absolute upper-left X/ {x = $4} /Absolute upper-left Y/ {y = $4}
    /Width:/ {w = $2} /Height:/ {h = $2} END {print x, y, w, h}')
# Its Cancel button, at the bottom right.
move_pointer $((dx + dw - $(device 50))) $((dy + dh - $(device 28)))
check "the progress dialog's Cancel takes the usual pointer" cursor_is left_ptr
check "the decode is still going on" progress_dialog
resume_program
xdotool click 1
check "Cancel ends the load" sh -c "! xdotool search --onlyvisible --class quorvane | grep -qx $dialog"
check "the canvas keeps the first picture" client_size_is "Quorvane Program" "$(device 400)" "$(device 300)"
move_pointer $((ox + $(device 100))) $((oy + $(device 100)))
check "the busy cursor is gone" not_busy

# A quick load: the input waits in the X server's queue until the load is done. Looked at as
# closely as the cursor can be read; the program is stopped the moment the busy cursor shows,
# so that the click and the key come during the load however long xdotool takes to send them, and
# the busy cursor still showing once the server has taken them says so.
press load
answer_file_dialog Open "$WORK/quick.jpg"
for _ in $(seq 1000); do cursor_is wait && break; done
pause_program
xdotool click 1 key --clearmodifiers ctrl+z
cursor_is wait || { resume_program; fail "the quick load was over before the click and the key reached the program"; }
resume_program
grown() { local w h; read -r w h < <(client_size "Quorvane Program"); [ "$w" -gt "$(device 400)" ]; }
check "the quick load shows its picture" grown
check "and is over" not_busy

press save
answer_file_dialog "Save As" "$WORK/outline.txt"
collision_lines 0 40 30 > "$WORK/expected.txt"
check "neither the click nor Ctrl+Z given during the load changed the outline" cmp "$WORK/outline.txt" "$WORK/expected.txt"

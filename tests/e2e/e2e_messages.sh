#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The boxes a person meets: both refusals right after start, a bad image, and cancelled
# dialogs that change nothing.
source "$(dirname "$0")/lib.sh"
start_desktop
start_program

press add
text=$(read_and_close_message Quorvane)
check "Add New Vertex refuses an unset last vertex" \
    grep -q "Please set current vertex by clicking on the image before adding a new one." <<<"$text"

press save
text=$(read_and_close_message Quorvane)
check "saving refuses an unset vertex 0" grep -q "No vertices have been set. Can't save." <<<"$text"
check "no file was written" test -z "$(ls "$WORK" | grep -v -e program.log -e display)"

echo "not a picture" > "$WORK/notes.txt"
press load
answer_file_dialog Open "$WORK/notes.txt"
text=$(read_and_close_message Error)
check "a bad image is answered with Error opening File" grep -q "Error opening File" <<<"$text"
check "the program goes on" program_running

# Cancelling both dialogs changes nothing, and an existing file keeps its bytes.
click_canvas 30 40
printf 'old bytes' > "$WORK/kept.txt"
press load
answer_file_dialog Open ""
press save
answer_file_dialog "Save As" ""
check "the outline is still drawn" canvas_shows 33 40 ff0000

# A save over it, confirmed, leaves only the new bytes.
press save
check "the next command opens its dialog" window_managed "Save As"
# The program took that click only once it had done with the cancels: a box they had shown
# would still be open.
check "no box follows a cancel" sh -c '! xdotool search --onlyvisible --name "^(Error|Quorvane)$" | grep -q .'
check "a cancelled save leaves the existing file" test "$(cat "$WORK/kept.txt")" = "old bytes"
dialog=$(window_id "Save As")
focus_window "$dialog"
xdotool key --clearmodifiers ctrl+a
xdotool type --delay 10 "$WORK/kept.txt"
xdotool key Return
# The dialog asks, in a box of its own title, before it lets an existing file be chosen.
question() { xdotool search --onlyvisible --name "^Save As$" | grep -vx "$dialog" | head -n 1 | grep .; }
check "the dialog asks before replacing a file" question
focus_window "$(question)"
xdotool key --clearmodifiers alt+y
check "the dialog and its question close" window_gone "Save As"
collision_lines 0 30 40 > "$WORK/expected.txt"
check "a confirmed save replaces the file" cmp "$WORK/kept.txt" "$WORK/expected.txt"

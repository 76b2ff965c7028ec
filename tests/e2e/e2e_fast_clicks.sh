#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Quick clicks: two clicks in quick succession at two places leave the vertex at the second,
# and a quick pair at one place still places it.
source "$(dirname "$0")/lib.sh"
start_desktop
start_program

read -r ox oy < <(client_origin "Quorvane Program")
click_canvas 50 50
press add
# Within the double-click interval: the second press reaches Qt as a double-click.
timeout "$E2E_LIMIT" xdotool mousemove --sync $((ox + 100)) $((oy + 60)) click 1 mousemove --sync $((ox + 140)) $((oy + 80)) click 1 ||
    fail "the pointer did not get to the two points"
press add
move_pointer $((ox + 30)) $((oy + 150))
xdotool click --repeat 2 --delay 40 1

press save
answer_file_dialog "Save As" "$WORK/quick.txt"
collision_lines 2 50 50 140 80 30 150 > "$WORK/expected.txt"
check "each quick click placed the current vertex" cmp "$WORK/quick.txt" "$WORK/expected.txt"
# Read from one picture of the screen that shows the second of the pair drawn: by then the
# canvas shows everything the clicks did.
no_trace_of_the_first() {
    local ox oy
    read -r ox oy < <(client_origin "Quorvane Program")
    screenshot "$WORK/quick.png"
    [ "$(pixel "$WORK/quick.png" $((ox + $(device 143))) $((oy + $(device 80))))" = ff0000 ] &&
        [ "$(pixel "$WORK/quick.png" $((ox + $(device 103))) $((oy + $(device 60))))" != ff0000 ]
}
check "the first of the quick pair left no trace" no_trace_of_the_first

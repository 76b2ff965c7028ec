#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Every pixel within reach, on the screen at the desktop's scale: the main window's client
# area fitted to pictures of several sizes, a picture larger than the screen scrolled with the
# wheels and the scroll bars and clicked at its bottom-right pixel, positions between device
# pixels rounded halves to even, every window and dialog on the screen after every load, the
# tool window kept above the main window, moved beside it when a load grows the main window
# under it, and brought back from minimized, red edges on a black picture, and the outline
# kept across a load.
source "$(dirname "$0")/lib.sh"
start_desktop
start_program
MAIN="Quorvane Program"
IFS=x read -r SCREEN_W SCREEN_H <<<"$E2E_SCREEN"

# The position a device pixel of the client area stands for: rounded to nearest, halves to even.
tracked() { awk -v d="$1" -v s="$E2E_SCALE" 'BEGIN { x = d / s; r = int(x + 0.5); if (x + 0.5 == r && r % 2) r--; print r }'; }

# Whether a colour shows in a box of the screen.
shows_colour_in() { # x y w h rrggbb
    screenshot "$WORK/box.png"
    convert "$WORK/box.png" -crop "$3x$4+$1+$2" +repage -format %c histogram:info: | grep -qi "#$5"
}

# The window manager frames and places a window a moment after it is shown or resized: each
# check waits for it.
windows_placed_well() { # after what
    check "$1: the main window's frame holds its client area" frame_holds_client "$MAIN"
    check "$1: the main window is on the screen" on_screen "$MAIN"
    check "$1: the tool window is on the screen" on_screen ToolBar
    check "$1: the tool window is above the main window" stacked_above ToolBar "$MAIN"
}

# Loads a picture whose client area, once fitted, is given (device pixels; "" when the screen
# limits it): the checks after a load read the windows only once they have their new size.
load() { # path [width height]
    press load
    check "the open dialog is shown" window_managed Open
    check "the open dialog is on the screen" on_screen Open
    answer_file_dialog Open "$1"
    [ -z "${2:-}" ] || check "the client area is fitted to $(basename "$1")" client_size_is "$MAIN" "$2" "$3"
    windows_placed_well "loaded $(basename "$1")"
}

windows_placed_well "at start"
# The ToolBar's laid-out place, moved left only where its frame would leave the screen. Read
# afresh at each look: the window manager frames it, and the program fits it, after it appears.
at_laid_out_place() {
    local tx tw cx
    read -r tx _ tw _ < <(frame_rect ToolBar)
    read -r cx _ < <(client_origin ToolBar)
    [ -n "$tw" ] && { [ $(($(device 475) - (cx - tx) + tw)) -gt "$SCREEN_W" ] || [ "$cx" -eq "$(device 475)" ]; }
}
check "at start the ToolBar is at its laid-out place, or as far right as the screen leaves it" at_laid_out_place
read -r tx _ tw _ < <(frame_rect ToolBar)

echo "-- a black picture: positions between device pixels, red edges"
convert -size 300x240 xc:black "BMP3:$WORK/black.bmp"
load "$WORK/black.bmp" "$(device 300)" "$(device 240)"
click_at_device "$MAIN" 201 203
press add
click_at_device "$MAIN" 203 101
v0="$(tracked 201) $(tracked 203)"
v1="$(tracked 203) $(tracked 101)"
# The edge from vertex 0 up to vertex 1 crosses the row halfway between them; where the
# client area is now.
edge_shows_red() {
    local ox oy
    read -r ox oy < <(client_origin "$MAIN")
    shows_colour_in $((ox + 190)) $((oy + 150)) 25 5 ff0000
}
check "the edge shows red on black" edge_shows_red
windows_placed_well "clicked the picture"

echo "-- a second picture: the outline stays"
make_bitmap "$WORK/400.bmp" 400 300
load "$WORK/400.bmp" "$(device 400)" "$(device 300)"
check "the marks stay over the new picture" edge_shows_red

echo "-- pictures that grow the main window under the ToolBar"
# Widths that end the main window's frame a little way past the ToolBar's left edge, and then
# too far right for the ToolBar to fit beside it: it moves beside the frame where it fits, and
# stays where it is where it does not.
for right in $((tx + 120)) $((SCREEN_W - tw / 2)); do
    read -r tx ty tw th < <(frame_rect ToolBar)
    read -r mx my mw _ < <(frame_rect "$MAIN")
    read -r cw _ < <(client_size "$MAIN")
    width=$(awk -v d=$((right - mx - (mw - cw))) -v s="$E2E_SCALE" 'BEGIN { printf "%d", d / s }')
    make_bitmap "$WORK/under.bmp" "$width" 200
    # The frame is read once the window manager has fitted it to the new client area: read
    # before, it is the last picture's, and says there is room where there is none.
    decoration=$((mw - cw))
    load "$WORK/under.bmp" "$(device "$width")" "$(device 200)"
    frame_fits_client() { [ $(($(frame_rect "$MAIN" | cut -d' ' -f3) - decoration)) -eq "$(device "$width")" ]; }
    check "the main window's frame holds the client area fitted to $width" frame_fits_client
    read -r mx my mw _ < <(frame_rect "$MAIN")
    if [ $((mx + mw + tw)) -le "$SCREEN_W" ]; then
        # Up to two pixels right of the frame's edge: fluxbox draws a border of one pixel
        # outside each frame.
        beside() {
            local x y
            read -r x y _ < <(frame_rect ToolBar)
            [ "$y" = "$ty" ] && [ "$x" -ge $((mx + mw)) ] && [ "$x" -le $((mx + mw + 2)) ]
        }
        check "a picture $width wide: the ToolBar moves beside the main window's frame" beside
        # The close box, at the frame's top right corner, closes the main window.
        xdotool mousemove --sync $((mx + mw - 10)) $((my + 10)) click 1
        check "the main window's close box is within reach" window_gone "$MAIN"
        load "$WORK/400.bmp" "$(device 400)" "$(device 300)"
    else
        check "a picture $width wide: with no room beside the main window the ToolBar stays" \
            test "$(frame_rect ToolBar)" = "$tx $ty $tw $th"
    fi
done

echo "-- a picture larger than the screen"
make_bitmap "$WORK/big.bmp" 1501 1101
# Its corners in colours found nowhere else, and a pixel above the bottom-right one that the
# outline through that one will not cover.
convert "$WORK/big.bmp" -fill '#00ffff' -draw 'point 0,0' -fill '#ff00ff' -draw 'point 1500,1100' \
    -fill '#ffff00' -draw 'point 1500,1095' "BMP3:$WORK/big.bmp"
press load
check "the open dialog is shown" window_managed Open
check "the open dialog is on the screen" on_screen Open
answer_file_dialog Open "$WORK/big.bmp"
limited_by_the_screen() {
    read -r cw ch < <(client_size "$MAIN")
    [ "$cw" -lt "$(device 1501)" ] && [ "$ch" -lt "$(device 1101)" ] && [ "$cw" -gt $((SCREEN_W / 2)) ] && [ "$ch" -gt $((SCREEN_H / 2)) ]
}
check "the client area is as large as the screen leaves it" limited_by_the_screen
windows_placed_well "loaded big.bmp"
read -r cw ch < <(client_size "$MAIN")
read -r ox oy < <(client_origin "$MAIN")
at_top_left() { [ "$(find_colour 00ffff | cut -d' ' -f1,2)" = "$ox $oy" ]; }
check "the picture's top-left pixel is at the client area's" at_top_left
corner=
corner_in_view() { # the bottom-right pixel inside the client area, scroll bars apart
    local x y w h
    read -r x y w h < <(find_colour ff00ff)
    corner="$x $y"
    [ "$w" -ge 1 ] && [ "$x" -gt $((ox + cw / 2)) ] && [ "$y" -gt $((oy + ch / 2)) ] &&
        [ $((x + w)) -le $((ox + cw)) ] && [ $((y + h)) -le $((oy + ch)) ]
}
middle_x=$((ox + cw / 2)) middle_y=$((oy + ch / 2))

wheel $middle_x $middle_y down 40
wheel $middle_x $middle_y right 40
check "the wheel down and the horizontal wheel bring the bottom-right pixel into view" corner_in_view
press add
read -r x y <<<"$corner"
click_at_device "$MAIN" $((x - ox)) $((y - oy))
windows_placed_well "clicked the scrolled picture"

drag $((ox + cw - 3)) $((oy + ch * 4 / 5)) $((ox + cw - 3)) 0
drag $((ox + cw * 4 / 5)) $((oy + ch - 3)) 0 $((oy + ch - 3))
check "the scroll bars bring the top-left pixel back" at_top_left
press add
click_at_device "$MAIN" "$(device 10)" "$(device 10)"

wheel $middle_x $middle_y down 40 shift
# The middle button takes the thumb to the pointer (the tool window may lie over the thumb).
drag $((ox + cw - 3)) $((oy + ch * 4 / 5)) $((ox + cw - 3)) $((SCREEN_H - 1)) 2
# The bottom-right pixel now lies under the outline: the one above it shows where it is.
at_the_corner_again() {
    local ax ay
    read -r ax ay _ < <(find_colour ffff00)
    [ "$ax" = "${corner% *}" ] && [ "$ay" -lt "${corner#* }" ] && [ "$ay" -gt $((${corner#* } - $(device 8))) ]
}
check "Shift with the wheel and the vertical scroll bar reach the bottom-right pixel" at_the_corner_again
press add
read -r x y <<<"$corner"
click_at_device "$MAIN" $((x - ox)) $((y - oy))

wheel $middle_x $middle_y up 40
wheel $middle_x $middle_y left 40
check "the wheel up and the horizontal wheel left go back to the top-left pixel" at_top_left

press save
answer_file_dialog "Save As" "$WORK/outline.txt"
# shellcheck disable=SC2086
collision_lines 4 $v0 $v1 1500 1100 10 10 1500 1100 >"$WORK/expected.txt"
check "the saved file holds every position, the bottom-right pixel's too" cmp "$WORK/outline.txt" "$WORK/expected.txt"

echo "-- back to a small picture"
load "$WORK/400.bmp" "$(device 400)" "$(device 300)"

echo "-- the tool window minimized"
# From the main window: the ToolBar minimized while it has the focus would pass it to the main
# window, and come back with that at once.
focus_window "$(window_id "$MAIN")"
xdotool windowminimize "$(window_id ToolBar)"
check "the tool window is minimized" window_gone ToolBar
# The user leaves for the task bar and comes back to the main window.
main=$(window_id "$MAIN")
xdotool windowminimize "$main"
check "the main window is minimized" window_gone "$MAIN"
xdotool windowactivate "$main" 2>/dev/null || wmctrl -i -a "$main"
check "activating the main window brings it back" window_shown ToolBar
windows_placed_well "brought back on activation"
xdotool windowminimize "$(window_id ToolBar)"
check "the tool window is minimized again" window_gone ToolBar
click_at_device "$MAIN" "$(device 50)" "$(device 50)"
check "a click on the picture brings it back" window_shown ToolBar
windows_placed_well "brought back by a click"

press exit
status=0
program_exit_status || status=$?
check "Exit ends the program" test "$status" -eq 0

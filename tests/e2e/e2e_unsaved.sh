#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# No outline lost at the end: whichever way the program ends with edits not saved (Exit,
# Ctrl+Q, both windows closed, SIGTERM, SIGHUP) and when it is killed a while after the last
# edit, the state folder's unsaved/ holds the outline as Save Collision Info would write it,
# named after the picture and the time; `quorvane PICTURE FILE` opens it again, and a save
# removes the session's own file.
source "$(dirname "$0")/lib.sh"
start_desktop

UNSAVED="$WORK/.state/quorvane/unsaved"
make_bitmap "$WORK/hero.bmp" 160 120
collision_lines 2 40 50 120 30 70 90 >"$HARNESS/triangle.txt"

# The picture's own colour where no vertex is drawn: the picture is on the canvas.
picture_colour=$(convert "$WORK/hero.bmp" -format "%[hex:p{150,110}]" info: | tr 'A-F' 'a-f' | cut -c1-6)
picture_shown() { canvas_shows 150 110 "$picture_colour"; }

draw_triangle() {
    click_canvas 40 50
    press add
    click_canvas 120 30
    press add
    click_canvas 70 90
    check "the last vertex is drawn" canvas_shows 73 90 ff0000
}

unsaved_files() { find "$UNSAVED" -mindepth 1 2>/dev/null; }

# The folder holds one file, with these bytes.
holds_only() { # expected-file
    local files
    mapfile -t files < <(unsaved_files)
    [ ${#files[@]} -eq 1 ] && cmp -s "${files[0]}" "$1"
}

holds_among_others() { # expected-file
    local file
    for file in $(unsaved_files); do cmp -s "$file" "$1" && return 0; done
    return 1
}

named_after_the_picture() { [[ $(basename "$(unsaved_files)") =~ ^hero-[0-9]{8}-[0-9]{6}\.txt$ ]]; }

for way in Exit Ctrl+Q "both windows closed" SIGTERM SIGHUP SIGKILL; do
    echo "-- $way"
    rm -rf "$UNSAVED"
    start_program "$WORK/hero.bmp"
    check "the picture opened" picture_shown
    draw_triangle
    expected_status=0
    case $way in
    Exit) press exit ;;
    Ctrl+Q) keys ctrl+q ;;
    "both windows closed")
        close_window ToolBar
        close_window "Quorvane Program"
        ;;
    SIGTERM | SIGHUP) kill -s "${way#SIG}" "$PROGRAM" ;;
    SIGKILL)
        check "the outline is written soon after the last edit, the program still running" holds_only "$HARNESS/triangle.txt"
        program_running || fail "the program ended by itself"
        kill -s KILL "$PROGRAM"
        expected_status=137
        ;;
    esac
    status=0
    program_exit_status || status=$?
    check "$way ends the program with status $expected_status" test "$status" -eq "$expected_status"
    check "after $way the unsaved file holds the outline, byte for byte" holds_only "$HARNESS/triangle.txt"
    check "it is named after the picture and the time" named_after_the_picture
done

echo "-- opened again, as the README says"
kept=$(unsaved_files)
start_program "$WORK/hero.bmp" "$kept"
check "the outline is drawn at once" canvas_shows 73 90 ff0000
save_as "$WORK/hero.txt"
check "saved, it is the outline drawn before" cmp "$WORK/hero.txt" "$HARNESS/triangle.txt"
check "the earlier session's file is left as it was" holds_only "$HARNESS/triangle.txt"

echo "-- a save removes the session's own file"
# The last vertex is the current one after an opening.
click_canvas 100 100
collision_lines 2 40 50 120 30 100 100 >"$HARNESS/moved.txt"
two_files() { [ "$(unsaved_files | wc -l)" -eq 2 ] && holds_among_others "$HARNESS/moved.txt"; }
check "the edit goes to a file of this session's own" two_files
save_as "$WORK/moved.txt"
check "Save Collision Info writes the bytes the unsaved file held" cmp "$WORK/moved.txt" "$HARNESS/moved.txt"
check "and the session's file is gone, the earlier one kept" holds_only "$HARNESS/triangle.txt"
press exit
status=0
program_exit_status || status=$?
check "Exit after the save ends the program" test "$status" -eq 0
check "and writes nothing: nothing was unsaved" holds_only "$HARNESS/triangle.txt"

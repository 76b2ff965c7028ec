# SPDX-License-Identifier: MIT
# shellcheck shell=bash
# Going through the installer's pages as a person does, each step waiting on what the window
# shows. Wine draws a window's controls inside one X window, so the page is read from inside
# Wine by setup_probe.c, built here. Sourced by windows_package_test.sh after its fail,
# wait_until and windows_shown, with Wine set up and the display started.

setup_probe="$WORK/setup_probe.exe"
setup_state="$WORK/setup-state.txt"
# The slowest step seen, eight runs at once on two cores kept busy by 24 other processes, was
# the first page of the installer at 7.4 s; a step fails after well over five times that.
setup_limit=90
x86_64-w64-mingw32-gcc-posix -std=c11 -O2 -Wall -Wextra -Werror -static -o "$setup_probe" \
    "$QUORVANE_ROOT/tests/windows/setup_probe.c" -luser32 || fail "the installer's probe does not build"

read_setup() { # [caption]: into $setup_state; fails while the installer shows no window
    "$QUORVANE_WINE" "$setup_probe" "$@" 2>/dev/null | tr -d '\r' >"$setup_state.new" || return 1
    mv "$setup_state.new" "$setup_state"
}

# The page $setup_state shows, by the title that only it has.
setup_page() {
    local texts
    texts=$'\n'$(cut -f5 "$setup_state")$'\n'
    case $texts in
        *$'\nWelcome to Quorvane Setup\n'*) echo welcome ;;
        *$'\nCompleting Quorvane Setup\n'*) echo finish ;;
        *$'\nLicense Agreement\n'*) echo licence ;;
        *$'\nChoose Users\n'*) echo users ;;
        *$'\nChoose Components\n'*) echo components ;;
        *$'\nUninstall Quorvane\n'*) echo confirm ;;
        *$'\nChoose Install Location\n'*) echo folder ;;
        *$'\nInstalling\n'* | *$'\nInstallation Complete\n'*) echo installing ;;
        *) echo "none of the known pages" ;;
    esac
}

# Shown, with Next (whatever the page calls it) the default button and enabled.
page_ready() { # page [caption]
    read_setup "${@:2}" && [ "$(setup_page)" = "$1" ] &&
        awk -F'\t' '$1 == "window" && $3 == 1 { default = 1 }
            $1 == 1 && $2 == "Button" && $3 == "enabled" { enabled = 1 }
            END { exit !(default && enabled) }' "$setup_state"
}
page_left() { # page: another page shown, or the window gone after the last
    if read_setup; then [ "$(setup_page)" != "$1" ]; else [ "$1" = finish ]; fi
}
setup_in_front() { read_setup && awk -F'\t' '$1 == "window" && $2 == "foreground" { found = 1 } END { exit !found }' "$setup_state"; }
setup_ticks() { # text of a tick box: ticked
    awk -F'\t' -v text="$1" '$5 == text && $4 == "checked" { found = 1 } END { exit !found }' "$setup_state"
}

# What the installer showed, for a step that did not come: its page and controls, the windows,
# and a picture of the screen, kept in the test's folder.
setup_failed() { # what was expected
    local picture
    picture="$WORK/setup-$(date +%H%M%S).png"
    if read_setup; then
        echo "the installer shows $(setup_page); its window and controls:" >&2
        cut -c1-160 "$setup_state" | sed 's/^/  /' >&2
    else
        echo "the installer shows no window" >&2
    fi
    echo "windows shown: $(windows_shown)" >&2
    import -window root "$picture" 2>/dev/null && echo "the screen: $picture" >&2
    fail "$1"
}

# Enter, as a person presses it, into the installer's window once it is in front.
press_enter_on_setup() { # page
    local window
    window=$(xdotool search --onlyvisible --name '^Quorvane Setup' 2>/dev/null | head -n1)
    [ -n "$window" ] || setup_failed "the installer's window is on the screen on the $1 page"
    xdotool windowfocus --sync "$window" 2>/dev/null || true
    wait_until $setup_limit setup_in_front || setup_failed "the installer's window came to the front on the $1 page"
    xdotool key Return
}

# A page shown and ready; then Enter, and the page gone.
show_page() { # page
    local started=$EPOCHREALTIME
    wait_until $setup_limit page_ready "$1" || setup_failed "the installer shows its $1 page, Next enabled"
    echo "ok: the installer shows its $1 page, Next enabled ($(seconds_since "$started") s)"
}
leave_page() { # page
    press_enter_on_setup "$1"
    local started=$EPOCHREALTIME
    wait_until $setup_limit page_left "$1" || setup_failed "Enter on the $1 page goes on"
    echo "ok: Enter on the $1 page goes on ($(seconds_since "$started") s)"
}
seconds_since() { # $EPOCHREALTIME of then
    awk -v then="$1" -v now="$EPOCHREALTIME" 'BEGIN { printf "%.1f", now - then }'
}

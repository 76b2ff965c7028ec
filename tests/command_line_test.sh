#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The program's answers on the command line, as a packager's build chroot sees them: no display
# at all. --version and --help print one line and succeed, whatever else is given; an argument
# the program cannot take is named, with the usage, and ends it with status 2.
set -euo pipefail
program=${1:?program} version=${2:?version}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

without_display() { env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$@"; }

usage="Usage: quorvane [PICTURE] [OUTLINE] | --help | --version: opens the collision outline editor, with a picture and a collision file when given (see quorvane(1))."
# arguments | status | standard output, or for status 2 the first line of the standard error
cases=(
    "--version|0|quorvane $version"
    "--help|0|$usage"
    "picture.bmp -x --version|0|quorvane $version"
    "--help --version|0|$usage"
    "-- --version|1|"
    "-- -x picture.bmp|1|"
    "-style fusion picture.bmp|1|"
    "--version=1|2|unknown option '--version=1'"
    "--bogus|2|unknown option '--bogus'"
    "picture.bmp -h|2|unknown option '-h'"
    "-x picture.bmp|2|unknown option '-x'"
    "a.bmp b.txt c.txt|2|one file too many: 'c.txt'"
    "-- a.bmp -x -y|2|one file too many: '-y'"
    "a.bmp -style|2|option '-style' needs a value"
)
for row in "${cases[@]}"; do
    IFS='|' read -r arguments want_status want_out <<<"$row"
    read -ra argv <<<"$arguments"
    status=0
    without_display "$program" "${argv[@]}" >"$work/out" 2>"$work/err" || status=$?
    [ "$status" -eq "$want_status" ] || fail "$arguments: exit status $status, not $want_status"
    if [ "$want_status" -eq 2 ]; then
        [ ! -s "$work/out" ] || fail "$arguments: wrote to the standard output: $(cat "$work/out")"
        [ "$(cat "$work/err")" = "quorvane: $want_out"$'\n'"$usage" ] ||
            fail "$arguments: said '$(cat "$work/err")'"
        continue
    fi
    [ "$(cat "$work/out")" = "$want_out" ] || fail "$arguments: printed '$(cat "$work/out")'"
    if [ "$want_status" -eq 0 ]; then
        [ ! -s "$work/err" ] || fail "$arguments: wrote to the standard error: $(cat "$work/err")"
    else
        grep -q "no display" "$work/err" || fail "$arguments: no word of the missing display"
    fi
done

# An answer that cannot be written is a failure, and says why.
for target in /dev/full closed; do
    status=0
    if [ $target = closed ]; then
        without_display "$program" --version >&- 2>"$work/err" || status=$?
    else
        without_display "$program" --version >"$target" 2>"$work/err" || status=$?
    fi
    [ "$status" -eq 1 ] || fail "--version into $target: exit status $status"
    grep -q "cannot write" "$work/err" || fail "--version into $target: no message"
done

# Without a display the hint names the program as it was started, quoted for a shell.
folder="$work/my tools/it's here"
mkdir -p "$folder"
ln -s "$(realpath "$program")" "$folder/quorvane"
status=0
without_display "$folder/quorvane" 2>"$work/err" || status=$?
[ "$status" -eq 1 ] || fail "no display: exit status $status"
command=$(sed -n 's/^    xvfb-run -a //p' "$work/err")
eval "set -- $command"
[ $# -eq 1 ] && [ "$1" = "$folder/quorvane" ] || fail "the hint names '$command', not the program"

# With a display too, an argument it cannot take ends the program before any window opens.
status=0
QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$work" timeout 20 "$program" picture.bmp --bogus \
    >"$work/out" 2>"$work/err" || status=$?
[ "$status" -eq 2 ] || fail "--bogus with a display: exit status $status"

# Qt's own options and files change nothing at start-up: the program comes up and keeps running.
QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$work" "$program" -style fusion picture.bmp >"$work/program.log" 2>&1 &
pid=$!
sleep 1
kill -0 "$pid" 2>/dev/null || fail "with arguments, the program did not stay up; it said: $(cat "$work/program.log")"
kill "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true

[ "$failures" -eq 0 ] || exit 1
echo "ok: the command line"

#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# `cmake --install` puts the program, a valid menu entry, a valid AppStream file, the icons
# under the application's id, the manual page and the licence in the standard places, and the
# installed program runs from any folder. Beside it go quorvane-outline with its manual page
# (which keeps its promises for every file it touches, tests/outline_files_test.sh),
# and the reader's header and CMake package, which a game project finds and builds with.
set -euo pipefail
build=${1:?build folder}
source=$(cd "$(dirname "$0")/.." && pwd)
source "$source/scripts/lib.sh"
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build" --prefix "$prefix" >/dev/null
id=io.github.quorvane.quorvane
# What README says `cmake --install` puts in place (the fresh machine's test checks it too).
while read -r file; do
    [ -e "$prefix/$file" ] || { echo "FAIL: $file was not installed"; exit 1; }
done <"$source/tests/installed_files.txt"
desktop-file-validate "$prefix/share/applications/$id.desktop"
# Not one remark, even a pedantic one.
if appstreamcli validate --no-net --pedantic "$prefix/share/metainfo/$id.metainfo.xml" | grep -E '^[EWIP]:'; then
    echo "FAIL: the AppStream file has remarks"
    exit 1
fi
# The menu entry and the AppStream file name the icon by the application's id.
grep -qx "Icon=$id" "$prefix/share/applications/$id.desktop" || { echo "FAIL: the menu entry's icon"; exit 1; }
grep -q "<icon type=\"stock\">$id</icon>" "$prefix/share/metainfo/$id.metainfo.xml" ||
    { echo "FAIL: the AppStream file's icon"; exit 1; }
if readelf -d "$prefix/bin/quorvane" | grep -E 'RPATH|RUNPATH'; then
    echo "FAIL: the installed program has a search path of its own"
    exit 1
fi

# Started from the root folder, it comes up and keeps running until ended.
cd /
QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$prefix" "$prefix/bin/quorvane" >"$prefix/program.log" 2>&1 &
pid=$!
sleep 1
kill -0 "$pid" 2>/dev/null || { echo "FAIL: the installed program did not stay up; it said:"; cat "$prefix/program.log"; exit 1; }
kill "$pid"
wait "$pid" 2>/dev/null || true

# The tool runs from / with no display and no runtime folder; its man page has no mistakes
# that man can see.
printf ' 2 \r\n 10 \r\n 10 \r\n 50 \r\n 10 \r\n 30 \r\n 40 \r\n' > "$prefix/outline.txt"
env -u DISPLAY -u XDG_RUNTIME_DIR -u QT_QPA_PLATFORM "$prefix/bin/quorvane-outline" check "$prefix/outline.txt" \
    | grep -qx 'no problems found' || { echo "FAIL: the installed quorvane-outline did not check"; exit 1; }
# The installed tool against outputs, inputs and names that are no plain files.
# With a runtime folder, as a session has: without one, Qt makes runtime-<user> in TMPDIR.
XDG_RUNTIME_DIR="$prefix" bash "$source/tests/outline_files_test.sh" "$prefix/bin/quorvane-outline" ||
    { echo "FAIL: the installed quorvane-outline and its files"; exit 1; }
warnings=$(MANROFFSEQ='' man --warnings -E UTF-8 -l -Tutf8 "$prefix/share/man/man1/quorvane-outline.1.gz" 2>&1 >/dev/null)
[ -z "$warnings" ] || { echo "FAIL: the man page: $warnings"; exit 1; }

# A game project builds against the installed reader, and against its source folder.
for how in installed source; do
    options=(-DCMAKE_PREFIX_PATH="$prefix")
    [ $how = source ] && options=(-DREADER_SOURCE="$source/reader")
    run_logged "$prefix/consumer-$how.log" cmake -S "$source/tests/reader_consumer" -B "$prefix/consumer-$how" -G Ninja "${options[@]}"
    run_logged "$prefix/consumer-$how.log" cmake --build "$prefix/consumer-$how"
    [ "$("$prefix/consumer-$how/consumer" "$prefix/outline.txt")" = "3 vertices: (10, 10) (50, 10) (30, 40)" ] \
        || { echo "FAIL: the reader built from the $how package did not read the file"; exit 1; }
done
echo "ok: installed and ran from /"

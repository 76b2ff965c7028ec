#!/usr/bin/env bash
# `cmake --install` puts the program, a valid menu entry, a valid AppStream file and the icons
# in the standard places, and the installed program runs from any folder. Beside it go
# quorvane-outline with its man page, and the reader's header and CMake package, which a game
# project finds and builds with.
set -euo pipefail
build=${1:?build folder}
source=$(cd "$(dirname "$0")/.." && pwd)
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build" --prefix "$prefix" >/dev/null
for file in bin/quorvane \
    share/applications/io.github.quorvane.quorvane.desktop \
    share/metainfo/io.github.quorvane.quorvane.metainfo.xml \
    share/icons/hicolor/scalable/apps/quorvane.svg \
    share/icons/hicolor/48x48/apps/quorvane.png share/icons/hicolor/256x256/apps/quorvane.png \
    bin/quorvane-outline share/man/man1/quorvane-outline.1 include/quorvane/collision_reader.hpp \
    share/cmake/QuorvaneReader/QuorvaneReaderConfig.cmake \
    share/cmake/QuorvaneReader/QuorvaneReaderConfigVersion.cmake \
    share/cmake/QuorvaneReader/QuorvaneReaderTargets.cmake; do
    [ -e "$prefix/$file" ] || { echo "FAIL: $file was not installed"; exit 1; }
done
desktop-file-validate "$prefix/share/applications/io.github.quorvane.quorvane.desktop"
appstreamcli validate --no-net --pedantic "$prefix/share/metainfo/io.github.quorvane.quorvane.metainfo.xml"

# Started from the root folder, it comes up and keeps running until ended.
cd /
QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$prefix" "$prefix/bin/quorvane" >/dev/null 2>&1 &
pid=$!
sleep 1
kill -0 "$pid" 2>/dev/null || { echo "FAIL: the installed program did not stay up"; exit 1; }
kill "$pid"
wait "$pid" 2>/dev/null || true

# The tool runs from / with no display and no runtime folder; its man page has no mistakes
# that man can see.
printf ' 2 \r\n 10 \r\n 10 \r\n 50 \r\n 10 \r\n 30 \r\n 40 \r\n' > "$prefix/outline.txt"
env -u DISPLAY -u XDG_RUNTIME_DIR -u QT_QPA_PLATFORM "$prefix/bin/quorvane-outline" check "$prefix/outline.txt" \
    | grep -qx 'no problems found' || { echo "FAIL: the installed quorvane-outline did not check"; exit 1; }
warnings=$(MANROFFSEQ='' man --warnings -E UTF-8 -l -Tutf8 "$prefix/share/man/man1/quorvane-outline.1" 2>&1 >/dev/null)
[ -z "$warnings" ] || { echo "FAIL: the man page: $warnings"; exit 1; }

# A game project builds against the installed reader, and against its source folder.
for how in installed source; do
    options=(-DCMAKE_PREFIX_PATH="$prefix")
    [ $how = source ] && options=(-DREADER_SOURCE="$source/reader")
    cmake -S "$source/tests/reader_consumer" -B "$prefix/consumer-$how" -G Ninja "${options[@]}" >/dev/null
    cmake --build "$prefix/consumer-$how" >/dev/null
    [ "$("$prefix/consumer-$how/consumer" "$prefix/outline.txt")" = "3 vertices: (10, 10) (50, 10) (30, 40)" ] \
        || { echo "FAIL: the reader built from the $how package did not read the file"; exit 1; }
done
echo "ok: installed and ran from /"

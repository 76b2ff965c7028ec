#!/usr/bin/env bash
# `cmake --install` puts the program, a valid menu entry, a valid AppStream file and the icons
# in the standard places, and the installed program runs from any folder.
set -euo pipefail
build=${1:?build folder}
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build" --prefix "$prefix" >/dev/null
for file in bin/quorvane \
    share/applications/io.github.quorvane.quorvane.desktop \
    share/metainfo/io.github.quorvane.quorvane.metainfo.xml \
    share/icons/hicolor/scalable/apps/quorvane.svg \
    share/icons/hicolor/48x48/apps/quorvane.png share/icons/hicolor/256x256/apps/quorvane.png; do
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
echo "ok: installed and ran from /"

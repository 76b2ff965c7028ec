#!/usr/bin/env bash
# `cmake --install` puts the program, a valid menu entry, a valid AppStream file, the icons
# under the application's id, the manual page and the licence in the standard places, and the
# installed program runs from any folder.
set -euo pipefail
build=${1:?build folder}
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build" --prefix "$prefix" >/dev/null
id=io.github.quorvane.quorvane
for file in bin/quorvane share/applications/$id.desktop share/metainfo/$id.metainfo.xml \
    share/icons/hicolor/scalable/apps/$id.svg \
    share/icons/hicolor/48x48/apps/$id.png share/icons/hicolor/256x256/apps/$id.png \
    share/man/man1/quorvane.1.gz share/doc/quorvane/copyright share/doc/quorvane/changelog.gz; do
    [ -e "$prefix/$file" ] || { echo "FAIL: $file was not installed"; exit 1; }
done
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
QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$prefix" "$prefix/bin/quorvane" >/dev/null 2>&1 &
pid=$!
sleep 1
kill -0 "$pid" 2>/dev/null || { echo "FAIL: the installed program did not stay up"; exit 1; }
kill "$pid"
wait "$pid" 2>/dev/null || true
echo "ok: installed and ran from /"

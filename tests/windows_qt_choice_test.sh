#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A QUORVANE_WINDOWS_QT that is set but names no usable Qt for Windows stops the Windows build
# at once with status 2 and a message that names it, even where ../shared holds a Qt.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/empty" "$work/linux-qt/lib/cmake/Qt6"
touch "$work/linux-qt/lib/cmake/Qt6/qt.toolchain.cmake"
status=0
for qt in "$work/empty" "$work/missing.tar.xz" "$work/linux-qt"; do
    code=0
    QUORVANE_WINDOWS_QT=$qt "$root/scripts/build-windows" >"$work/out" 2>&1 || code=$?
    if [ "$code" -ne 2 ] || ! grep -qF "QUORVANE_WINDOWS_QT=$qt" "$work/out"; then
        echo "FAIL: QUORVANE_WINDOWS_QT=$qt: status $code, said:" >&2
        cat "$work/out" >&2
        status=1
    else
        echo "ok: QUORVANE_WINDOWS_QT=$qt is refused by name"
    fi
done
exit $status

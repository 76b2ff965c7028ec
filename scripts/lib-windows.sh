# SPDX-License-Identifier: MIT
# Shared by the scripts that build and run the Windows program: where the Qt for Windows comes
# from, its unpacked copy, and a Wine of the build's own. Sourced after lib.sh, not run.

QUORVANE_WINDOWS="$QUORVANE_ROOT/build-windows"
QUORVANE_WINDOWS_QT_ARCHIVE_NAME=qt6.4.2-mingw64-posix.tar.xz
# Every Windows program runs through scripts/wine (why: there).
QUORVANE_WINE="$QUORVANE_ROOT/scripts/wine"
QUORVANE_WINESERVER=/usr/lib/wine/wineserver

# Prints where the Qt for Windows is, a tarball or an unpacked prefix: QUORVANE_WINDOWS_QT, or
# the shared toolchains beside the source tree. Prints nothing when there is none. A
# QUORVANE_WINDOWS_QT that is set but names nothing usable is an error, said on standard error
# (status 2): someone asked for that Qt, and a build with another would mislead them.
find_windows_qt() {
    local candidate=${QUORVANE_WINDOWS_QT:-}
    if [ -n "$candidate" ]; then
        if [ -f "$candidate" ] || is_windows_qt_prefix "$candidate"; then
            absolute_path "$candidate"
            return 0
        fi
        echo "QUORVANE_WINDOWS_QT=$candidate is neither a tarball of a Qt for Windows nor the folder of" \
            "one (no lib/cmake/Qt6/qt.toolchain.cmake and bin/Qt6Core.dll in it)." >&2
        return 2
    fi
    candidate="$QUORVANE_ROOT/../shared/toolchains/$QUORVANE_WINDOWS_QT_ARCHIVE_NAME"
    if [ -f "$candidate" ]; then
        absolute_path "$candidate"
    fi
    return 0
}

is_windows_qt_prefix() { # folder
    [ -f "$1/lib/cmake/Qt6/qt.toolchain.cmake" ] && [ -f "$1/bin/Qt6Core.dll" ]
}

# A Qt for Windows as a message names it: after the variable when that is where it came from.
windows_qt_named() { # source
    if [ -n "${QUORVANE_WINDOWS_QT:-}" ]; then echo "QUORVANE_WINDOWS_QT=$QUORVANE_WINDOWS_QT"; else echo "$1"; fi
}

absolute_path() { # path
    (cd "$(dirname "$1")" && echo "$PWD/$(basename "$1")")
}

explain_missing_windows_qt() {
    cat >&2 <<EOF
No Qt for Windows was found. Point QUORVANE_WINDOWS_QT at one of these:
  - $QUORVANE_WINDOWS_QT_ARCHIVE_NAME, a Qt 6 qtbase built for x86_64-w64-mingw32 with the
    posix thread model (../shared/toolchains/ holds it, with build-qt-mingw.sh, which rebuilds
    it from Debian's qt6-base source package in about 6 minutes);
  - or the folder of such a Qt, unpacked (the one holding lib/cmake/Qt6).
EOF
}

# Prints the prefix of a usable Qt for Windows, unpacking a tarball once into build-windows/qt/
# under its checksum, so that a second run finds it ready.
windows_qt_prefix() { # source
    local source=$1
    if [ -d "$source" ]; then
        echo "$source"
        return 0
    fi
    local sum folder
    sum=$(sha256sum "$source" | cut -c1-16)
    folder="$QUORVANE_WINDOWS/qt/$sum"
    if [ ! -f "$folder/.unpacked" ]; then
        rm -rf "$folder"
        mkdir -p "$folder"
        if ! tar -xf "$source" -C "$folder"; then
            rm -rf "$folder"
            echo "$(windows_qt_named "$source") cannot be unpacked: it is not a tarball of a Qt for Windows." >&2
            return 2
        fi
        touch "$folder/.unpacked"
    fi
    local toolchain
    toolchain=$(find "$folder" -maxdepth 5 -path '*/lib/cmake/Qt6/qt.toolchain.cmake' | head -n1)
    local prefix=${toolchain%/lib/cmake/Qt6/qt.toolchain.cmake}
    if [ -z "$toolchain" ] || ! is_windows_qt_prefix "$prefix"; then
        echo "$(windows_qt_named "$source") holds no Qt for Windows (no lib/cmake/Qt6/qt.toolchain.cmake" \
            "and bin/Qt6Core.dll in it)." >&2
        return 2
    fi
    echo "$prefix"
}

# A Wine of the build's own: its prefix under build-windows/wine, made once, no Mono or Gecko
# asked for, no debugging noise.
setup_wine() {
    export WINEPREFIX="$QUORVANE_WINDOWS/wine" WINEARCH=win64 WINEDEBUG=-all
    # No Mono or Gecko asked for, and no menu entries, icons or file types written into the
    # real home for what is installed in the prefix.
    export WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe=d"
    # Debian's Wine puts wineserver's socket folder, under a random name, in TMPDIR: here it
    # lies beside the prefix, and a prefix made for one test leaves nothing in /tmp.
    export TMPDIR="$QUORVANE_WINDOWS/tmp"
    mkdir -p "$TMPDIR"
    if [ ! -f "$WINEPREFIX/.booted" ]; then
        echo "Making a Wine prefix in $WINEPREFIX (once)"
        mkdir -p "$WINEPREFIX"
        # With Wine's own errors in its log: they are what says why, when it fails.
        run_logged "$QUORVANE_WINDOWS/wineboot.log" env -u WINEDEBUG "$QUORVANE_WINE" wineboot -i || return 1
        "$QUORVANE_WINESERVER" -w
        touch "$WINEPREFIX/.booted"
    fi
}

# Starts an X server for Wine's windows, on a free display; sets DISPLAY. Stopped by
# stop_windows_display.
start_windows_display() {
    local number=$((200 + RANDOM % 400))
    while [ -e "/tmp/.X11-unix/X$number" ] || [ -e "/tmp/.X$number-lock" ]; do
        number=$((number + 1))
    done
    local log="$QUORVANE_WINDOWS/xvfb.log"
    mkdir -p "$QUORVANE_WINDOWS"
    Xvfb ":$number" -screen 0 1600x1000x24 -nolisten tcp >"$log" 2>&1 &
    QUORVANE_XVFB_PID=$!
    export DISPLAY=":$number"
    local tries
    for tries in $(seq 100); do
        [ -e "/tmp/.X11-unix/X$number" ] && return 0
        kill -0 "$QUORVANE_XVFB_PID" 2>/dev/null || break
        sleep 0.05
    done
    show_failed_step "$log" "Xvfb did not start on $DISPLAY"
    return 1
}

stop_windows_display() {
    "$QUORVANE_WINESERVER" -k 2>/dev/null || true
    if [ -n "${QUORVANE_XVFB_PID:-}" ]; then
        kill "$QUORVANE_XVFB_PID" 2>/dev/null || true
        wait "$QUORVANE_XVFB_PID" 2>/dev/null || true
        QUORVANE_XVFB_PID=
    fi
}

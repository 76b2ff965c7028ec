#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs a test program natively on Wayland: in a headless weston of its own, started here and
# ended here by its id, with Qt's Wayland platform.
set -euo pipefail
[ $# -ge 1 ] || { echo "usage: $0 test-program [arguments...]" >&2; exit 2; }

runtime=$(mktemp -d)
chmod 700 "$runtime"
weston_pid=
cleanup() {
    if [ -n "$weston_pid" ]; then
        kill "$weston_pid" 2>/dev/null || true
        wait "$weston_pid" 2>/dev/null || true
    fi
    rm -rf "$runtime"
}
trap cleanup EXIT

XDG_RUNTIME_DIR=$runtime weston --backend=headless-backend.so --socket=wayland-test \
    --idle-time=0 --width=1280 --height=800 >"$runtime/weston.log" 2>&1 &
weston_pid=$!
# Waits for its socket, with a limit far above the slowest start seen on two loaded cores.
deadline=$((SECONDS + 60))
until [ -S "$runtime/wayland-test" ]; do
    kill -0 "$weston_pid" 2>/dev/null || { cat "$runtime/weston.log" >&2; exit 1; }
    [ $SECONDS -lt $deadline ] || { echo "weston did not start within 60s" >&2; cat "$runtime/weston.log" >&2; exit 1; }
    sleep 0.05
done

status=0
XDG_RUNTIME_DIR=$runtime WAYLAND_DISPLAY=wayland-test QT_QPA_PLATFORM=wayland "$@" || status=$?
exit $status

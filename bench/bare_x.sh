# SPDX-License-Identifier: MIT
# shellcheck shell=bash
# Sourced by the benchmarks that time whole processes on a bare X server.

# Starts Xvfb of 1920 x 1080 on a display of its own and sets $display; fails, with what the
# server said (written to LOG), when it does not come up. stop_bare_x ends it.
start_bare_x() { # LOG
    display=:$((90 + RANDOM % 100))
    Xvfb "$display" -screen 0 1920x1080x24 -nolisten tcp >"$1" 2>&1 &
    bare_x_server=$!
    for _ in $(seq 100); do
        DISPLAY=$display xdpyinfo >/dev/null 2>&1 && return 0
        sleep 0.05
    done
    echo "Xvfb did not start on $display; it said:" >&2
    cat "$1" >&2
    return 1
}

stop_bare_x() {
    [ -n "${bare_x_server:-}" ] || return 0
    kill "$bare_x_server" 2>/dev/null
    wait "$bare_x_server" 2>/dev/null || true
}

# The median of figures in microseconds, one a line, in milliseconds with a decimal point,
# whatever the user's locale.
median() { sort -n | LC_NUMERIC=C awk '{v[NR]=$1} END {print v[int((NR+1)/2)] / 1000}'; }

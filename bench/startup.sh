#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Start-up time as whole processes: from the start of the process until both of its windows
# are mapped on a bare X server, for Quorvane, for a minimal Qt program with two empty windows,
# and for the same with one caption (which pays for the font set-up that text needs).
# Usage: bench/startup.sh BUILD_DIR [RUNS]; prints a JSON object of medians (ms).
set -euo pipefail
build=$1
runs=${2:-21}

display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 1920x1080x24 -nolisten tcp >"$build/bench/xvfb.log" 2>&1 &
server=$!
trap 'kill $server 2>/dev/null; wait $server 2>/dev/null || true' EXIT
for _ in $(seq 100); do
    DISPLAY=$display xdpyinfo >/dev/null 2>&1 && break
    sleep 0.05
done
DISPLAY=$display xdpyinfo >/dev/null 2>&1 ||
    { echo "Xvfb did not start on $display; it said:" >&2; cat "$build/bench/xvfb.log" >&2; exit 1; }

# With a decimal point, whatever the user's locale.
median() { sort -n | LC_NUMERIC=C awk '{v[NR]=$1} END {print v[int((NR+1)/2)] / 1000}'; }

ours=() minimal=() captioned=()
for _ in $(seq "$runs"); do
    ours+=("$(DISPLAY=$display "$build/bench/window_wait" 2 "$build/quorvane" 2>/dev/null)")
    minimal+=("$(DISPLAY=$display "$build/bench/window_wait" 2 "$build/bench/minimal_two_windows" 2>/dev/null)")
    captioned+=("$(DISPLAY=$display "$build/bench/window_wait" 2 "$build/bench/minimal_two_windows" --text 2>/dev/null)")
done
printf '{"startup_ms": %s, "startup_limit_ms": %s, "startup_captioned_limit_ms": %s}\n' \
    "$(printf '%s\n' "${ours[@]}" | median)" "$(printf '%s\n' "${minimal[@]}" | median)" \
    "$(printf '%s\n' "${captioned[@]}" | median)"

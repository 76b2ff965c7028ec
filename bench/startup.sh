#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Start-up time as whole processes: from the start of the process until both of its windows
# are mapped on a bare X server, for Quorvane, for a minimal Qt program with two empty windows,
# and for the same with one caption (which pays for the font set-up that text needs).
# Usage: bench/startup.sh BUILD_DIR [RUNS]; prints a JSON object of medians (ms).
set -euo pipefail
build=$1
runs=${2:-21}

# shellcheck source=bench/bare_x.sh
source "$(dirname "$0")/bare_x.sh"
trap stop_bare_x EXIT
start_bare_x "$build/bench/xvfb.log"

ours=() minimal=() captioned=()
for _ in $(seq "$runs"); do
    ours+=("$(DISPLAY=$display "$build/bench/window_wait" 2 "$build/quorvane" 2>/dev/null)")
    minimal+=("$(DISPLAY=$display "$build/bench/window_wait" 2 "$build/bench/minimal_two_windows" 2>/dev/null)")
    captioned+=("$(DISPLAY=$display "$build/bench/window_wait" 2 "$build/bench/minimal_two_windows" --text 2>/dev/null)")
done
printf '{"startup_ms": %s, "startup_limit_ms": %s, "startup_captioned_limit_ms": %s}\n' \
    "$(printf '%s\n' "${ours[@]}" | median)" "$(printf '%s\n' "${minimal[@]}" | median)" \
    "$(printf '%s\n' "${captioned[@]}" | median)"

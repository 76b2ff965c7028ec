#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# From file to first frame as whole processes, on a bare X server: `quorvane PICTURE` from its
# start until the screen shows the picture whole in the main window (bench/FrameWait.cpp), for
# an 8000 x 6000 picture of each kind; against the decode alone, the same decoder in a process
# of its own from its start to the picture decoded (bench/DecodeAlone.cpp), plus the empty
# start-up, quorvane without a picture until both its windows are mapped (as bench/startup.sh
# times it). The three are run in turn, run by run, so that a noisy machine weighs on all alike.
# Usage: bench/first_frame.sh BUILD_DIR [RUNS]; prints a JSON object of medians (ms):
# {"startup_ms": S, "first_frame_ms": {KIND: F, ...}, "decode_ms": {KIND: D, ...}}.
set -euo pipefail
build=$1
runs=${2:-11}

pictures=$("$build/bench/make_pictures" "$build/bench-files" --large 2>"$build/bench/make_pictures-large.log") ||
    { echo "make_pictures failed; it said:" >&2; cat "$build/bench/make_pictures-large.log" >&2; exit 1; }

# shellcheck source=bench/bare_x.sh
source "$(dirname "$0")/bare_x.sh"
# Qt wants a runtime folder of the user's own, and warns on every start without one.
runtime=$(mktemp -d)
export XDG_RUNTIME_DIR=$runtime
trap 'stop_bare_x; rm -rf "$runtime"' EXIT
start_bare_x "$build/bench/xvfb-frame.log"

declare -A frames=() decodes=()
startups=()
kinds=()
while read -r kind _; do kinds+=("$kind"); done <<<"$pictures"
for _ in $(seq "$runs"); do
    startups+=("$(DISPLAY=$display "$build/bench/window_wait" 2 "$build/quorvane" 2>/dev/null)")
    while read -r kind path; do
        frames[$kind]+="$(DISPLAY=$display "$build/bench/frame_wait" "$path" "$build/quorvane" "$path")"$'\n'
        decodes[$kind]+="$("$build/bench/frame_wait" --line "$build/bench/decode_alone" "$path")"$'\n'
    done <<<"$pictures"
done
object() { # array-name
    local -n values=$1
    local kind
    for kind in "${kinds[@]}"; do
        printf '"%s": %s\n' "$kind" "$(printf '%s' "${values[$kind]}" | median)"
    done | paste -sd, | sed 's/^/{/; s/$/}/'
}
printf '{"startup_ms": %s, "first_frame_ms": %s, "decode_ms": %s}\n' \
    "$(printf '%s\n' "${startups[@]}" | median)" "$(object frames)" "$(object decodes)"

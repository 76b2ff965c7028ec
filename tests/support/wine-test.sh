#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs a test program of the Windows build under Wine: ctest's emulator for it. Qt Test on
# Windows writes to the debugger unless told a file, so its log goes to one and is shown from
# there. Wine's own helper processes, started with the first program, outlive it and keep
# whatever output they were given open: given a pipe of ctest's, they would hold the test
# until its timeout, so Wine writes to files here. Wine's note on every start that the root
# folder has no volume label is dropped.
# Usage: wine-test.sh program.exe [arguments...]
set -uo pipefail
log=$(mktemp -d)
trap 'rm -rf "$log"' EXIT
"${QUORVANE_WINE:-$(dirname "$0")/../../scripts/wine}" "$@" -o "$log/log.txt,txt" >"$log/out" 2>"$log/err" </dev/null
status=$?
cat "$log/out" "$log/log.txt" 2>/dev/null
grep -v 'FS volume label and serial are not available' "$log/err" >&2
exit $status

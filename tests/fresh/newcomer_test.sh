#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# README's set-up on a pristine Debian 12, as a newcomer follows it: in a minimal Debian made by
# mmdebstrap, with a copy of the source tree and nothing else of the project's, as root and with
# no display, `scripts/run` must install what it needs, build, and say that there is no display;
# `cmake --install build` must then put in place all that README lists; and `scripts/test unit`
# must install the rest and pass. A package missing from the scripts' lists fails one of them.
#
# Usage: tests/fresh/newcomer_test.sh; needs root (or sudo). The base system is kept in
# build-fresh/ for a week, the packages apt downloads there too, and the copy of the source
# tree lies at the source tree's own path inside the root, so that the compilations the host's
# builds made (build-ccache/) serve it: the root is made from the suites the host's compiler and
# headers come from (tests/fresh/debian.sh). The root is removed when every step passes, and
# kept in build-fresh/root, with each step's log beside it, when one fails.
set -euo pipefail
source=$(cd "$(dirname "$0")/../.." && pwd)
if [ "$(id -u)" -ne 0 ]; then
    exec sudo --preserve-env=CI,CCACHE_DIR,NODE_EXTRA_CA_CERTS "$0" "$@"
fi
source "$source/scripts/lib.sh"
source "$source/tests/fresh/debian.sh"
install_packages mmdebstrap

folder="$QUORVANE_ROOT/build-fresh"
root="$folder/root"
tarball=$(fresh_debian_tarball "$folder")
fresh_debian_unpack "$tarball" "$root"
rm -f "$folder"/*.step.log

# The source tree as a clone has it: what git tracks, and what it would track (untracked and
# not ignored); outside a checkout, everything but the build folders.
mkdir -p "$root$QUORVANE_ROOT"
if git -C "$QUORVANE_ROOT" rev-parse --git-dir >/dev/null 2>&1; then
    (cd "$QUORVANE_ROOT" && git ls-files -z --cached --others --exclude-standard |
        tar --null -T - -cf - --ignore-failed-read) | tar -xf - -C "$root$QUORVANE_ROOT"
else
    tar -C "$QUORVANE_ROOT" --exclude='./build' --exclude='./build-*' -cf - . | tar -xf - -C "$root$QUORVANE_ROOT"
fi

use_compiler_launcher
export FRESH_DEBIAN_BINDS="$folder/apt-archives:/var/cache/apt/archives"
[ -n "${CCACHE_DIR:-}" ] && FRESH_DEBIAN_BINDS+=" $CCACHE_DIR:$QUORVANE_ROOT/build-ccache"

failed=
# Says why a step failed, with the end of its log, and ends the test.
step_failed() { # name why
    echo "FAIL: $1 $2; the end of its log, $folder/$1.step.log:"
    tail -n 150 "$folder/$1.step.log" | sed 's/^/    /'
    failed=1
    exit 1
}
# Runs a step in the root; the caller checks what it did, then says step_passed.
step() { # name expected-status command...
    local name=$1 expected=$2 status=0
    shift 2
    step_started=$SECONDS
    in_fresh_debian "$root" "$@" >"$folder/$name.step.log" 2>&1 || status=$?
    [ "$status" -eq "$expected" ] ||
        step_failed "$name" "ended with status $status, not $expected ($((SECONDS - step_started)) s)"
}
step_passed() { # name
    echo "ok: $1 ($((SECONDS - step_started)) s)"
}
finish() {
    if [ -n "$failed" ]; then
        echo "The root is kept in $root, each step's log beside it."
        exit 1
    fi
    fresh_debian_remove "$root"
    rm -f "$folder"/*.step.log
}
trap finish EXIT

# Only with ccache already there do the host's compilations serve the root: it is the test's,
# not something the scripts need, and it installs nothing they do.
if [ -n "${CCACHE_DIR:-}" ]; then
    step ccache 0 sh -c 'apt-get update -qq && apt-get install -y -qq --no-install-recommends ccache >/dev/null'
    step_passed ccache
fi

# With no display it ends with status 1, as a failed build does: what it says tells them apart.
step scripts-run 1 sh -c "cd '$QUORVANE_ROOT' && scripts/run"
grep -q '^There is no display to open' "$folder/scripts-run.step.log" ||
    step_failed scripts-run "did not say that there is no display"
for program in quorvane quorvane-outline; do
    [ -x "$root$QUORVANE_BUILD/$program" ] || step_failed scripts-run "did not build $program"
done
! grep -qx 'BUILD_TESTING:BOOL=ON' "$root$QUORVANE_BUILD/CMakeCache.txt" ||
    step_failed scripts-run "configured the tests"
step_passed scripts-run

step cmake-install 0 sh -c "cd '$QUORVANE_ROOT' && DESTDIR=/tmp/installed cmake --install build"
while read -r file; do
    [ -e "$root/tmp/installed/usr/local/$file" ] || step_failed cmake-install "did not install $file"
done <"$QUORVANE_ROOT/tests/installed_files.txt"
step_passed "cmake-install (all that README lists)"

step scripts-test-unit 0 sh -c "cd '$QUORVANE_ROOT' && scripts/test unit"
# The build that scripts/run configured without its tests must have them now, and run them.
grep -qE '^100% tests passed, 0 tests failed out of [1-9]' "$folder/scripts-test-unit.step.log" ||
    step_failed scripts-test-unit "ran no tests"
step_passed scripts-test-unit

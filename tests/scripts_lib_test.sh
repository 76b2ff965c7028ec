#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# scripts/lib.sh when a step cannot be done. install_packages and generate_locales, run against
# stand-ins for apt-get, dpkg-query, sudo, id, locale and localedef, stop the script with a
# message that says why, even when called in a condition; install_packages waits for a lock
# held by another apt, and is a no-op when nothing is missing. run_logged shows a failed step's
# name and output, and nothing of a step that passes. apt_lock_holder names a lock's holder.
set -euo pipefail
lib=$(cd "$(dirname "$0")/../scripts" && pwd)/lib.sh
work=$(mktemp -d)
holder=
trap '[ -z "$holder" ] || kill "$holder" 2>/dev/null || true; rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
# Fails for each of the ;-separated words (grep -F, or -E for patterns) that the file lacks.
has_each() { # grep-option words file what
    local word words missing=0
    IFS=';' read -ra words <<<"$2"
    for word in "${words[@]}"; do
        grep -q"$1" -- "$word" "$3" || { fail "$4: no \"$word\""; missing=1; }
    done
    return $missing
}

# The stand-ins, and of the real tools only those lib.sh uses: the real apt-get, sudo and id
# are out of reach.
bin=$work/bin
mkdir -p "$bin" "$work/with-sudo"
for tool in env cat grep sed awk stat mkdir dirname head tail sort tr sleep; do
    ln -s "$(command -v "$tool")" "$bin/$tool"
done
# apt-get records its arguments and answers as FAKE_APT says, by subcommand.
cat >"$bin/apt-get" <<'EOF'
#!/bin/bash
echo "apt-get $*" >>"$FAKE/calls"
for argument; do case $argument in update | install) command=$argument ;; esac; done
calls=0
[ ! -f "$FAKE/count" ] || read -r calls <"$FAKE/count"
echo $((calls + 1)) >"$FAKE/count"
case $FAKE_APT:$command in
unknown:install)
    for package; do [[ $package != no-such-* ]] || echo "E: Unable to locate package $package"; done
    exit 100 ;;
locked:* | locked-once:*)
    if [ $FAKE_APT = locked ] || [ $calls -eq 0 ]; then
        echo "E: Could not get lock /var/lib/dpkg/lock-frontend. It is held by process 4242 (unattended-upgr)"
        echo "E: Unable to acquire the dpkg frontend lock (/var/lib/dpkg/lock-frontend), is another process using it?"
        exit 100
    fi ;;
unnamed-lock:*)
    echo "E: Unable to acquire the dpkg frontend lock ($FAKE/lock), is another process using it?"
    exit 100 ;;
offline:update)
    echo "E: Failed to fetch http://archive.invalid/debian/dists/bookworm/InRelease  Temporary failure resolving 'archive.invalid'"
    exit 100 ;;
lists-not-fetched:update)
    echo "W: Failed to fetch http://archive.invalid/debian/dists/bookworm/InRelease  Temporary failure resolving 'archive.invalid'"
    echo "W: Some index files failed to download. They have been ignored, or old ones used instead." ;;
lists-not-fetched:install)
    echo "E: Failed to fetch http://archive.invalid/debian/pool/main/g/gcc/g++_12_amd64.deb  Temporary failure resolving 'archive.invalid'"
    exit 100 ;;
esac
echo "Setting up whatever was asked"
EOF
# dpkg-query: the packages in FAKE_INSTALLED (a comma between two) are installed.
cat >"$bin/dpkg-query" <<'EOF'
#!/bin/bash
for package; do :; done
[[ ",$FAKE_INSTALLED," != *",$package,"* ]] || printf installed
EOF
cat >"$bin/id" <<'EOF'
#!/bin/bash
echo "$FAKE_UID"
EOF
cat >"$work/with-sudo/sudo" <<'EOF'
#!/bin/bash
echo "sudo $*" >>"$FAKE/calls"
exec "$@"
EOF
chmod +x "$bin"/* "$work/with-sudo/sudo"

# Runs the function in a script of its own, as the scripts run it: in a function whose failure
# a condition would pass over. Its output goes to $work/out, its calls to $work/calls.
run_script() { # variables function arguments...
    local variables=$1
    shift
    rm -f "$work/calls" "$work/count"
    touch "$work/calls"
    # shellcheck disable=SC2086 # the variables are words of their own
    env -i HOME="$work" FAKE="$work" $variables "$BASH" -c '
        set -euo pipefail
        source "$0"
        QUORVANE_BUILD=$FAKE/build
        step() { "$@"; echo "the next command ran"; }
        step "$@" || true
        echo "the script went on"' "$lib" "$@" >"$work/out" 2>&1
}

# apt_lock_holder: nothing for a free lock; the process holding it (a POSIX lock, as apt and
# dpkg take them), by number and name.
: >"$work/lock"
[ -z "$(source "$lib" && apt_lock_holder "$work/lock")" ] || fail "a free lock has a holder"
exec 3< <(exec perl -MFcntl -e 'open(my $f, "+<", $ARGV[0]) or die; my $l = pack("s s x![q] q q i x![q]", F_WRLCK, SEEK_SET, 0, 0, 0); fcntl($f, F_SETLKW, $l) or die;
    $| = 1; print "$$\n"; sleep 60' "$work/lock")
read -r holder <&3
said=$(source "$lib" && apt_lock_holder "$work/missing-lock" "$work/lock")
if [ "$said" = "process $holder (perl)" ]; then echo "ok: the lock's holder is named"; else fail "the lock's holder: \"$said\", not process $holder (perl)"; fi
# name | FAKE_APT | uid | sudo | installed | packages | seconds to wait for a lock | status |
# said (;) | calls, as regular expressions (;; "none": no call)
cases=(
    "all installed|ok|0||g++ cmake|g++ cmake|0|0|the next command ran|none"
    "a package apt does not know|unknown|0||g++|g++ no-such-package-xyz|0|1|apt knows no package no-such-package-xyz;Debian 12;E: Unable to locate package no-such-package-xyz|update;install -y -qq --no-install-recommends no-such-package-xyz$"
    "the lock kept by another apt|locked|0||||0|1|kept the package manager's lock;/var/lib/dpkg/lock-frontend is held by process 4242 (unattended-upgr)|DPkg::Lock::Timeout=0"
    "the lock kept, apt not saying by whom|unnamed-lock|0||||0|1|$work/lock is held by process $holder (perl)|update"
    "the lock let go|locked-once|0||||300|0|Waiting up to 300s for the package manager's lock;the next command ran|DPkg::Lock::Timeout=[1-9][0-9]* update;install"
    "no network for the update|offline|0||||0|1|cmake: apt-get update failed;Temporary failure resolving|update"
    "no network for the packages|lists-not-fetched|0||||0|1|cmake: apt-get install failed;E: Failed to fetch;apt-get update said;W: Some index files failed|install"
    "not root, no sudo|ok|1000||||0|1|run as root or install sudo|none"
    "not root, with sudo|ok|1000|sudo||||0|the next command ran|^sudo env DEBIAN_FRONTEND=noninteractive apt-get"
)
for row in "${cases[@]}"; do
    IFS='|' read -r name apt uid sudo installed packages seconds want_status said calls <<<"$row"
    path=$bin
    [ -z "$sudo" ] || path="$bin:$work/with-sudo"
    status=0
    # shellcheck disable=SC2086 # the packages are words of their own
    run_script "PATH=$path FAKE_APT=$apt FAKE_UID=$uid FAKE_INSTALLED=${installed// /,} QUORVANE_APT_LOCK_SECONDS=${seconds:-0} QUORVANE_APT_LOCK_POLL=0" \
        install_packages ${packages:-cmake} || status=$?
    good=1
    has_each F "$said" "$work/out" "$name: its words" || good=
    if [ "$want_status" -ne 0 ]; then
        [ "$status" -ne 0 ] || { fail "$name: the script did not stop"; good=; }
        ! grep -qE "the next command ran|the script went on" "$work/out" || { fail "$name: the script went on"; good=; }
    fi
    if [ "$calls" = none ]; then
        [ ! -s "$work/calls" ] || { fail "$name: apt-get was called"; good=; }
    else
        has_each E "$calls" "$work/calls" "$name: its calls" || good=
        # Every call of apt-get waits for dpkg's lock.
        ! grep '^apt-get' "$work/calls" | grep -qv -- '-o DPkg::Lock::Timeout=' ||
            { fail "$name: apt-get called without the lock's timeout"; good=; }
    fi
    [ "$(grep -c "Waiting up to" "$work/out")" -le 1 ] || { fail "$name: said more than once that it waits"; good=; }
    if [ -n "$good" ]; then
        echo "ok: $name"
    else
        sed 's/^/  | /' "$work/out" "$work/calls"
    fi
done

# generate_locales: a locale that cannot be made stops the script, with localedef's words.
printf '#!/bin/bash\necho C\n' >"$bin/locale"
printf '#!/bin/bash\necho "cannot open locale definition file xx_XX"\nexit 4\n' >"$bin/localedef"
chmod +x "$bin/locale" "$bin/localedef"
run_script "PATH=$bin FAKE_UID=0" generate_locales xx_XX.UTF-8 || true
if grep -qF "Cannot generate the locale xx_XX.UTF-8" "$work/out" && grep -qF "cannot open locale definition file" "$work/out" &&
    ! grep -q "the script went on" "$work/out"; then
    echo "ok: a locale that cannot be made stops the script"
else
    fail "a locale that cannot be made:"
    sed 's/^/  | /' "$work/out"
fi

# run_logged: a failing step's name and output, on standard error; nothing of a passing one.
# step | its status | said on standard error (;; empty: nothing)
steps=(
    "echo the output; echo more of it >&2|0|"
    "echo the reason it failed; exit 3|3|failed: sh -c echo the reason it failed; exit 3 (exit status 3);the reason it failed"
)
for row in "${steps[@]}"; do
    IFS='|' read -r step want_status said <<<"$row"
    status=0
    (source "$lib" && run_logged "$work/step.log" sh -c "$step") >"$work/out" 2>"$work/err" || status=$?
    good=1
    [ "$status" -eq "$want_status" ] || { fail "run_logged $step: status $status"; good=; }
    [ ! -s "$work/out" ] || { fail "run_logged $step: wrote to the standard output"; good=; }
    grep -qF "the" "$work/step.log" || { fail "run_logged $step: its log holds nothing"; good=; }
    if [ -z "$said" ]; then
        [ ! -s "$work/err" ] || { fail "run_logged $step: said something of a step that passed"; good=; }
    else
        has_each F "$said" "$work/err" "run_logged $step" || good=
    fi
    [ -z "$good" ] || echo "ok: run_logged $step"
done

[ "$failures" -eq 0 ]

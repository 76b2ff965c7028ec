#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs the package with apt into a fresh minimal Debian 12 (tests/fresh/debian.sh), and runs
# the installed program there: --version, and a start without a display server. The base
# system is kept in build-fresh/ as the fresh machine's test keeps it; the package's
# dependencies are downloaded. `scripts/package --fresh-debian` runs it. Needs root (or sudo).
set -euo pipefail
deb=$(realpath "${1:?the package}")
version=${2:?the version}
if [ "$(id -u)" -ne 0 ]; then
    exec sudo "$0" "$@"
fi
source "$(dirname "$0")/../scripts/lib.sh"
source "$QUORVANE_ROOT/tests/fresh/debian.sh"
install_packages mmdebstrap
folder="$QUORVANE_ROOT/build-fresh"
root="$folder/package-root"
log="$folder/package-root.log"
trap 'fresh_debian_remove "$root"' EXIT

echo "== a fresh Debian 12 in $root"
fresh_debian_unpack "$(fresh_debian_tarball "$folder")" "$root"
cp "$deb" "$root/tmp/"
echo "== apt-get install ./$(basename "$deb")"
export FRESH_DEBIAN_BINDS="$folder/apt-archives:/var/cache/apt/archives"
run_logged "$log" in_fresh_debian "$root" sh -c \
    "apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq /tmp/$(basename "$deb")" || exit 1
answer=$(in_fresh_debian "$root" quorvane --version)
[ "$answer" = "quorvane $version" ] || { echo "FAIL: the installed program says '$answer'"; exit 1; }
# Up on Qt's offscreen platform for a second: every library it loads is there.
in_fresh_debian "$root" sh -c 'QT_QPA_PLATFORM=offscreen timeout 2 quorvane >/tmp/quorvane.log 2>&1; [ $? -eq 124 ]' ||
    { echo "FAIL: the installed program did not stay up; it said:"; cat "$root/tmp/quorvane.log"; exit 1; }
echo "ok: installed into a fresh Debian 12; it says '$answer' and starts"

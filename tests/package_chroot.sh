#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs the package with apt into a fresh minimal Debian 12 made by debootstrap, and runs
# the installed program there: --version, and a start without a display server. Downloads the
# base system and the dependencies (about 200 MB) and takes a minute or two, so it is not part
# of scripts/test; `scripts/package --fresh-debian` runs it. Needs root (or sudo).
set -euo pipefail
deb=$(realpath "${1:?the package}")
version=${2:?the version}
sudo=()
[ "$(id -u)" -ne 0 ] && sudo=(sudo)
root=$(mktemp -d)
trap '"${sudo[@]}" rm -rf --one-file-system "$root" "$root.log"' EXIT
in_root() { "${sudo[@]}" chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root "$@"; }

echo "== a fresh Debian 12 in $root"
"${sudo[@]}" debootstrap --variant=minbase bookworm "$root" >"$root.log" 2>&1 || { cat "$root.log"; exit 1; }
"${sudo[@]}" cp "$deb" "$root/tmp/"
echo "== apt-get install ./$(basename "$deb")"
in_root sh -c "apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq /tmp/$(basename "$deb")" \
    >>"$root.log" 2>&1 || { cat "$root.log"; exit 1; }
rm -f "$root.log"
answer=$(in_root quorvane --version)
[ "$answer" = "quorvane $version" ] || { echo "FAIL: the installed program says '$answer'"; exit 1; }
# Up on Qt's offscreen platform for a second: every library it loads is there.
in_root sh -c 'QT_QPA_PLATFORM=offscreen timeout 2 quorvane >/tmp/quorvane.log 2>&1; [ $? -eq 124 ]' ||
    { echo "FAIL: the installed program did not stay up; it said:"; "${sudo[@]}" cat "$root/tmp/quorvane.log"; exit 1; }
echo "ok: installed into a fresh Debian 12; it says '$answer' and starts"

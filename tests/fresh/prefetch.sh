#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Downloads, into build-fresh/apt-archives, the packages that the fresh stage's root will
# install (all that the scripts' lists name), so that a full scripts/test can fetch them while
# the host compiles. It installs nothing: the fresh root still installs each from the scripts'
# own lists, and only finds the files already there. Needs root (or sudo); a failure leaves the
# downloads to the fresh stage.
#
# Usage: tests/fresh/prefetch.sh
set -euo pipefail
source=$(cd "$(dirname "$0")/../.." && pwd)
# It runs in the background: sudo may not ask for a password.
if [ "$(id -u)" -ne 0 ]; then
    exec sudo -n --preserve-env=CI "$0" "$@"
fi
source "$source/scripts/lib.sh"
source "$source/tests/fresh/debian.sh"
install_packages mmdebstrap

folder="$QUORVANE_ROOT/build-fresh"
root="$folder/prefetch-root"
trap 'fresh_debian_remove "$root"' EXIT
fresh_debian_unpack "$(fresh_debian_tarball "$folder")" "$root"
export FRESH_DEBIAN_BINDS="$folder/apt-archives:/var/cache/apt/archives"
# ccache for the root's compilations and npm for the engines' packages come on top of the lists.
in_fresh_debian "$root" sh -c 'apt-get update -qq && apt-get install -y -qq --download-only --no-install-recommends "$@"' \
    prefetch "${QUORVANE_PACKAGES[@]}" ccache nodejs npm

# SPDX-License-Identifier: MIT
# A minimal Debian 12, as a newcomer's fresh machine has it, and commands run inside it as root.
# Sourced, not run; needs root. The base system is made once by mmdebstrap and kept as a
# tarball in the caller's folder; each use unpacks a new copy of it.

# The archive's suites that the host's apt reads, as "deb SITE SUITE main" lines, leaving out the
# security suite unless the host's compiler or headers come from it: a root whose C library
# headers differ from the host's shares none of the host's compilations (build-ccache/).
fresh_debian_sources() {
    local package version from_security=
    for package in libc6-dev libstdc++-12-dev g++-12 qt6-base-dev; do
        version=$(dpkg-query -W -f='${Version}' "$package" 2>/dev/null) || continue
        apt-cache madison "$package" | awk -F' [|] ' -v v="$version" '$2 == v && $3 ~ /-security/ { found = 1 } END { exit !found }' &&
            from_security=1
    done
    apt-get indextargets --format '$(SITE) $(RELEASE)' 'Identifier: Packages' 'Component: main' |
        sort -u | while read -r site suite; do
            [[ $suite == *-security && -z $from_security ]] || echo "deb $site $suite main"
        done
}

# Prints the tarball of a minimal Debian 12 in the folder, making it when there is none or it is
# a week old (apt's lists in it are refreshed by whatever installs, but a week is enough), or
# when the suites it was made from are no longer the ones fresh_debian_sources gives.
fresh_debian_tarball() { # folder
    local folder=$1 tarball=$1/debian-12-minbase.tar sources
    mkdir -p "$folder"
    sources=$(fresh_debian_sources)
    [ -n "$sources" ] || { echo "apt names no Debian suite to make a Debian 12 from" >&2; return 1; }
    if [ -z "$(find "$tarball" -mtime -7 2>/dev/null)" ] || [ "$(cat "$tarball.sources" 2>/dev/null)" != "$sources" ]; then
        echo "Making a minimal Debian 12 with mmdebstrap (kept in $folder for a week)" >&2
        # Its name ends in .tar: mmdebstrap tells a tarball from a folder by that.
        local part=${tarball%.tar}.part.tar
        rm -rf "$part"
        mapfile -t mirrors <<<"$sources"
        mmdebstrap --variant=minbase --mode=root bookworm "$part" "${mirrors[@]}" >"$folder/mmdebstrap.log" 2>&1 ||
            { cat "$folder/mmdebstrap.log" >&2; echo "mmdebstrap could not make a Debian 12" >&2; return 1; }
        mv "$part" "$tarball"
        echo "$sources" >"$tarball.sources"
    fi
    echo "$tarball"
}

# Unpacks a new copy of the base system into the folder (removing what was there), with the
# host's name service so that apt reaches the archive, and with dpkg told not to sync each file
# (it is a throw-away root; nothing of it has to survive a power cut).
fresh_debian_unpack() { # tarball folder
    local tarball=$1 root=$2
    fresh_debian_remove "$root"
    mkdir -p "$root"
    tar -xf "$tarball" -C "$root"
    cp /etc/resolv.conf "$root/etc/resolv.conf"
    # The certificates the host's node trusts beyond the system's (a proxy's own), as the host's
    # name service: npm reaches the registry from the root as it does from the host.
    if [ -n "${NODE_EXTRA_CA_CERTS:-}" ] && [ -r "$NODE_EXTRA_CA_CERTS" ]; then
        cp "$NODE_EXTRA_CA_CERTS" "$root/etc/host-node-ca.crt"
    fi
    echo force-unsafe-io >"$root/etc/dpkg/dpkg.cfg.d/unsafe-io"
}

# Removes an unpacked root, never crossing into what is mounted in it.
fresh_debian_remove() { # folder
    [ -e "$1" ] || return 0
    rm -rf --one-file-system "$1"
}

# Runs a command as root inside the root, in a mount and process namespace of its own: /proc,
# /dev and /sys are there, every process it starts ends with it, and nothing stays mounted.
# Further mounts: FRESH_DEBIAN_BINDS, pairs of "host-folder:folder-in-root". The environment
# is a login's: PATH, HOME, LANG=C.UTF-8, and CI when set.
in_fresh_debian() { # root command...
    local root=$1
    shift
    unshare --mount --propagation private --pid --fork bash -euo pipefail -c '
        root=$1
        shift
        mount -t proc proc "$root/proc"
        mount --rbind /dev "$root/dev"
        mount --rbind /sys "$root/sys"
        for bind in ${FRESH_DEBIAN_BINDS:-}; do
            mkdir -p "${bind%%:*}" "$root${bind#*:}"
            mount --bind "${bind%%:*}" "$root${bind#*:}"
        done
        exec chroot "$root" env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
            HOME=/root LANG=C.UTF-8 ${CI:+CI=$CI} $(test -e "$root/etc/host-node-ca.crt" && echo NODE_EXTRA_CA_CERTS=/etc/host-node-ca.crt) "$@"
    ' in_fresh_debian "$root" "$@"
}

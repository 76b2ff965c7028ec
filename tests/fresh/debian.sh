# SPDX-License-Identifier: MIT
# A minimal Debian 12, as a newcomer's fresh machine has it, and commands run inside it as root.
# Sourced, not run; needs root. The base system is made once by mmdebstrap and kept as a
# tarball in the caller's folder; each use unpacks a new copy of it.

# Prints the tarball of a minimal Debian 12 in the folder, making it when there is none or it is
# a week old (apt's lists in it are refreshed by whatever installs, but a week is enough).
fresh_debian_tarball() { # folder
    local folder=$1 tarball=$1/debian-12-minbase.tar
    mkdir -p "$folder"
    if [ -z "$(find "$tarball" -mtime -7 2>/dev/null)" ]; then
        echo "Making a minimal Debian 12 with mmdebstrap (kept in $folder for a week)" >&2
        # Its name ends in .tar: mmdebstrap tells a tarball from a folder by that.
        local part=${tarball%.tar}.part.tar
        rm -rf "$part"
        mmdebstrap --variant=minbase --mode=root bookworm "$part" >"$folder/mmdebstrap.log" 2>&1 ||
            { cat "$folder/mmdebstrap.log" >&2; echo "mmdebstrap could not make a Debian 12" >&2; return 1; }
        mv "$part" "$tarball"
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
            HOME=/root LANG=C.UTF-8 ${CI:+CI=$CI} "$@"
    ' in_fresh_debian "$root" "$@"
}

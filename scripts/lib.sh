# Shared by the project's scripts: the Debian packages it needs, and the build.
# Sourced, not run.

QUORVANE_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
QUORVANE_BUILD="$QUORVANE_ROOT/build"

QUORVANE_PACKAGES=(
    # build
    g++ cmake ninja-build pkg-config qt6-base-dev libgl-dev libxcb1-dev libbenchmark-dev
    # the tool window's narrow fonts, so its captions fit at a readable size
    fonts-dejavu-core fonts-dejavu-extra fonts-urw-base35
    # the end-to-end tests: an X server, two window managers that frame, stack and focus
    # differently, and tools that work them from outside
    xvfb xauth openbox fluxbox xdotool x11-utils wmctrl xclip imagemagick
    # the tests that open real windows, again natively on Wayland: a headless compositor and
    # Qt's Wayland platform
    weston qt6-wayland
    # checks of what `cmake --install` puts in place
    desktop-file-utils appstream
)

# What scripts/bench needs beyond the build: an X server for the start-up figures, and the
# tools that turn the results into a report and a plot.
QUORVANE_BENCH_PACKAGES=(libbenchmark-dev xvfb x11-utils jq gnuplot-nox)

# Installs whichever of the packages are missing; a no-op when none is.
install_packages() {
    local missing=() package
    for package in "$@"; do
        if [ "$(dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null)" != installed ]; then
            missing+=("$package")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0

    local sudo=()
    [ "$(id -u)" -ne 0 ] && sudo=(sudo)
    echo "Installing: ${missing[*]}"
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# Configures a build folder once, then builds it incrementally. Default: the Release build.
build_project() { # [folder [cmake options...]]
    local folder=${1:-$QUORVANE_BUILD}
    [ $# -gt 0 ] && shift
    if [ ! -f "$folder/CMakeCache.txt" ]; then
        cmake -S "$QUORVANE_ROOT" -B "$folder" -G Ninja -DCMAKE_BUILD_TYPE=Release "$@"
    fi
    cmake --build "$folder"
}

# SPDX-License-Identifier: MIT
# Shared by the project's scripts: the Debian packages it needs, and the build.
# Sourced, not run.

QUORVANE_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
QUORVANE_BUILD="$QUORVANE_ROOT/build"

# What compiling the program needs: the compiler, CMake, Qt, and the PNG and JPEG decoders
# with zlib.
QUORVANE_COMPILE_PACKAGES=(g++ cmake ninja-build pkg-config qt6-base-dev libgl-dev libxcb1-dev libspng-dev libjpeg62-turbo-dev zlib1g-dev)

# What the distribution build (scripts/package) needs: that, and the tools CPack's Debian
# generator calls.
QUORVANE_BUILD_PACKAGES=("${QUORVANE_COMPILE_PACKAGES[@]}" dpkg-dev file)

# What building and running the program needs (scripts/run), nothing of the tests.
QUORVANE_RUN_PACKAGES=(
    "${QUORVANE_COMPILE_PACKAGES[@]}"
    # the tool window's narrow fonts, so its captions fit at a readable size
    fonts-dejavu-core fonts-dejavu-extra fonts-urw-base35
    # Qt's own texts in the user's language
    qt6-translations-l10n
    # Qt's Wayland platform, for a Wayland desktop without X
    qt6-wayland
)

# What the tests need beyond building and running the program.
QUORVANE_TEST_PACKAGES=(
    # the benchmarks, built with the tests
    libbenchmark-dev
    # the end-to-end tests: an X server, two window managers that frame, stack and focus
    # differently, and tools that work them from outside
    xvfb xauth openbox fluxbox xdotool x11-utils wmctrl xclip imagemagick
    # changing the screens under a running program: Qt's offscreen platform configuration,
    # reached through Qt's private platform headers
    qt6-base-private-dev
    # the tests that open real windows, again natively on Wayland: a headless compositor
    weston
    # checks of what `cmake --install` and the Debian package put in place
    dpkg-dev file desktop-file-utils appstream lintian
    # the locales the translation test runs under
    locales
    # reads back the SVG that quorvane-outline exports; a physics engine that takes the convex
    # pieces, and Tiled, which reads back the tileset quorvane-outline exports
    libxml2-utils libbox2d-dev tiled
    # the benchmark report's test feeds it results as JSON
    jq
)

# Everything: building, running and testing (scripts/test).
QUORVANE_PACKAGES=("${QUORVANE_RUN_PACKAGES[@]}" "${QUORVANE_TEST_PACKAGES[@]}")

# The locales the translation test runs under, as a user's system would have them.
QUORVANE_TEST_LOCALES=(de_DE.UTF-8 he_IL.UTF-8)

# What scripts/bench needs beyond the build: an X server for the start-up figures, and the
# tools that turn the results into a report and a plot.
QUORVANE_BENCH_PACKAGES=(libbenchmark-dev xvfb x11-utils jq gnuplot-nox util-linux)

# The Windows build (scripts/build-windows): the mingw-w64 cross compiler, Wine to run what it
# builds, and makensis for the installer. Installed only where the Windows Qt is there to use.
QUORVANE_WINDOWS_PACKAGES=(g++-mingw-w64-x86-64-posix wine64 wine nsis xvfb xdotool x11-utils openbox zip unzip xz-utils imagemagick)

# The engines the exports are loaded into by the tests that come from the npm registry, as
# tests/engines/package-lock.json pins them, into build/node (quick when they are there).
install_node_packages() {
    local folder="$QUORVANE_BUILD/node"
    command -v npm >/dev/null || install_packages nodejs npm
    mkdir -p "$folder"
    if cmp -s "$QUORVANE_ROOT/tests/engines/package-lock.json" "$folder/package-lock.json" &&
        [ -d "$folder/node_modules/matter-js" ]; then
        return 0
    fi
    cp "$QUORVANE_ROOT/tests/engines/package.json" "$QUORVANE_ROOT/tests/engines/package-lock.json" "$folder/"
    (cd "$folder" && npm ci --no-audit --no-fund --loglevel=error) ||
        echo "warning: the npm packages of tests/engines could not be installed; the tests that load exports into them skip"
}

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

# Generates whichever of the locales (such as de_DE.UTF-8) the system lacks.
generate_locales() {
    local locale sudo=()
    [ "$(id -u)" -ne 0 ] && sudo=(sudo)
    for locale in "$@"; do
        # `locale -a` spells the codeset "utf8".
        locale -a | grep -qx "${locale%%.*}.utf8" && continue
        echo "Generating the locale $locale"
        "${sudo[@]}" localedef -i "${locale%%.*}" -c -f UTF-8 "$locale"
    done
}

# The build folder of a configure preset of CMakePresets.json.
preset_folder() { # preset
    case $1 in
        release) echo "$QUORVANE_BUILD" ;;
        *) echo "$QUORVANE_ROOT/build-$1" ;;
    esac
}

# Configures a preset's folder (again each time, so that a folder configured by hand or by an
# older preset gets the preset's settings) and builds it incrementally with the build preset of
# the same name, or another that builds from it (such as "program", only the program).
build_preset() { # configure-preset [build-preset]
    local configure=$1 build=${2:-$1}
    (cd "$QUORVANE_ROOT" && cmake --preset "$configure" >/dev/null &&
        cmake --build --preset "$build")
}

# Runs a test preset of CMakePresets.json; further arguments go to ctest.
test_preset() { # preset [ctest options...]
    local preset=$1
    shift
    (cd "$QUORVANE_ROOT" && ctest --preset "$preset" "$@")
}

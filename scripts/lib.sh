# SPDX-License-Identifier: MIT
# Shared by the project's scripts: the Debian packages it needs, and the build.
# Sourced, not run.

QUORVANE_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
QUORVANE_BUILD="$QUORVANE_ROOT/build"

# What compiling the program needs: the compiler, CMake, Qt, the PNG and JPEG decoders with
# zlib, and Debian's build flags (dpkg-buildflags), which every release build takes.
QUORVANE_COMPILE_PACKAGES=(g++ cmake ninja-build pkg-config qt6-base-dev libgl-dev libxcb1-dev libspng-dev libjpeg62-turbo-dev zlib1g-dev dpkg-dev)

# What the distribution build (scripts/package) needs: that, and the tool CPack's Debian
# generator calls.
QUORVANE_BUILD_PACKAGES=("${QUORVANE_COMPILE_PACKAGES[@]}" file)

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
    # one compilation shared by the builds whose compiler and flags agree: the release build and
    # the package's, the Windows tests' build and the Windows package's
    ccache
    # the benchmarks, built with the tests
    libbenchmark-dev
    # the end-to-end tests: an X server, two window managers that frame, stack and focus
    # differently, and tools that work them from outside
    xvfb xauth openbox fluxbox xdotool x11-utils wmctrl xclip imagemagick
    # reading the pointer's shape from the X server (tests/e2e/tools/cursor_shape.cpp)
    libxfixes-dev
    # changing the screens under a running program: Qt's offscreen platform configuration,
    # reached through Qt's private platform headers
    qt6-base-private-dev
    # the tests that open real windows, again natively on Wayland: a headless compositor
    weston
    # README's set-up tried on a pristine Debian 12, made by mmdebstrap (tests/fresh/)
    mmdebstrap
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

# What scripts/bench needs beyond the build: an X server for the start-up figures, the tools
# that turn the results into a report and a plot, and OpenCV's contour tracing, the trace
# rows' baseline (only its image processing module: the whole of OpenCV brings VTK), potrace,
# the trace's other baseline, and CGAL, the convex pieces' baseline.
QUORVANE_BENCH_PACKAGES=(libbenchmark-dev xvfb x11-utils jq gnuplot-nox util-linux libopencv-imgproc-dev libpotrace-dev libcgal-dev)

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
    # Without them those tests skip rather than fail: a warning, with npm's own words above it.
    run_logged "$QUORVANE_BUILD/logs/npm-ci.log" env -C "$folder" npm ci --no-audit --no-fund --loglevel=error ||
        echo "warning: the npm packages of tests/engines could not be installed; the tests that load exports into them skip" >&2
}

# Runs a step with its output kept in LOG rather than shown. When the step fails, prints
# which step it was and its log on standard error, and returns the step's status.
run_logged() { # log command...
    local log=$1 status=0
    shift
    mkdir -p "$(dirname "$log")"
    "$@" >"$log" 2>&1 || status=$?
    [ $status -ne 0 ] || return 0
    show_failed_step "$log" "$* (exit status $status)"
    return $status
}

# Says on standard error that a step failed, with what it wrote to LOG.
show_failed_step() { # log step
    {
        echo "failed: $2"
        echo "-- its output, kept in $1:"
        cat "$1" 2>/dev/null || true
        echo "-- end of the output of: $2"
    } >&2
}

# Runs a command as root: directly for root, else through sudo.
as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# Stops the script unless as_root can work; WHAT says what needed root.
require_root() { # what
    [ "$(id -u)" -ne 0 ] || return 0
    command -v sudo >/dev/null && return 0
    echo "$1 needs root, and sudo is not installed: run as root or install sudo." >&2
    exit 1
}

# How long install_packages waits for another apt or dpkg (on a fresh machine, often
# unattended-upgrades) to let go of the package database's locks, in seconds.
QUORVANE_APT_LOCK_SECONDS=${QUORVANE_APT_LOCK_SECONDS:-300}

# The process that holds one of the lock files (by default apt's and dpkg's), as "process PID
# (NAME)", from the kernel's table of locks; nothing when none is held.
apt_lock_holder() { # [lock file...]
    local locks=("$@") lock device inode pid name
    [ $# -gt 0 ] || locks=(/var/lib/dpkg/lock-frontend /var/lib/dpkg/lock /var/lib/apt/lists/lock /var/cache/apt/archives/lock)
    for lock in "${locks[@]}"; do
        read -r device inode < <(stat -c '%d %i' "$lock" 2>/dev/null) || continue
        # /proc/locks names a file by MAJOR:MINOR:INODE, the device's numbers in hex; a
        # process waiting for the lock has "->" before its line.
        pid=$(awk -v file="$(printf '%02x:%02x:%s' $(((device >> 8) & 0xfff)) \
            $(((device & 0xff) | ((device >> 12) & 0xfff00))) "$inode")" \
            '$2 != "->" && $6 == file { print $5; exit }' /proc/locks 2>/dev/null)
        [ -n "$pid" ] || continue
        name=$(cat "/proc/$pid/comm" 2>/dev/null) || true
        echo "process $pid${name:+ ($name)}"
        return 0
    done
}

# Runs apt-get as root with its output in LOG. While another apt or dpkg holds a lock, waits
# for it until QUORVANE_APT_LOCK_DEADLINE (in SECONDS): apt-get waits for dpkg's lock itself
# when told how long, and is run again when it gave up on a lock all the same (apt-get update
# does not wait for the lock of the package lists). Says once that it waits.
apt_get_waiting() { # log apt-get-arguments...
    local log=$1 status holder
    shift
    while :; do
        if [ -z "$QUORVANE_APT_WAIT_SAID" ] && holder=$(apt_lock_holder) && [ -n "$holder" ]; then
            echo "Waiting up to ${QUORVANE_APT_LOCK_SECONDS}s for the package manager's lock, held by $holder" >&2
            QUORVANE_APT_WAIT_SAID=1
        fi
        status=0
        as_root env DEBIAN_FRONTEND=noninteractive apt-get \
            -o DPkg::Lock::Timeout=$((QUORVANE_APT_LOCK_DEADLINE > SECONDS ? QUORVANE_APT_LOCK_DEADLINE - SECONDS : 0)) \
            "$@" >"$log" 2>&1 || status=$?
        [ $status -ne 0 ] || return 0
        apt_lock_failed "$log" && [ $SECONDS -lt "$QUORVANE_APT_LOCK_DEADLINE" ] || return $status
        if [ -z "$QUORVANE_APT_WAIT_SAID" ]; then
            echo "Waiting up to ${QUORVANE_APT_LOCK_SECONDS}s for the package manager's lock: $(apt_lock_named "$log")" >&2
            QUORVANE_APT_WAIT_SAID=1
        fi
        sleep "${QUORVANE_APT_LOCK_POLL:-5}"
    done
}

# apt-get's output in LOG says it could not take a lock.
apt_lock_failed() { grep -qE 'Could not get lock|Unable to (acquire|lock)' "$1"; }

# The lock that apt-get's output in LOG names, and its holder when known.
apt_lock_named() { # log
    local lock holder
    lock=$(grep -oE '/[^ ()]*/lock(-frontend)?' "$1" | head -n 1) || true
    holder=$(grep -oE 'held by process [0-9]+( \([^)]*\))?' "$1" | head -n 1 | sed 's/^held by //') || true
    [ -n "$holder" ] || holder=$(apt_lock_holder ${lock:+"$lock"})
    echo "${lock:-the dpkg lock} is held by ${holder:-a process not known}"
}

# The lines of apt-get's errors and warnings.
QUORVANE_APT_SAYS='^(E:|W:|Err:[0-9])'

# apt-get's errors and warnings in LOG, indented; its last lines when it said neither.
apt_said() { # log
    if grep -qE "$QUORVANE_APT_SAYS" "$1"; then
        grep -E "$QUORVANE_APT_SAYS" "$1"
    else
        tail -n 20 "$1"
    fi | sed 's/^/  /'
}

# Installs whichever of the packages are missing; a quick no-op when none is (no apt-get
# update). When they cannot be installed, says why and stops the script: also when called in
# a condition, where a failure returned would be passed over.
install_packages() {
    local missing=() package
    for package in "$@"; do
        if [ "$(dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null)" != installed ]; then
            missing+=("$package")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0

    if ! command -v apt-get >/dev/null; then
        echo "Cannot install ${missing[*]}: there is no apt-get. Quorvane's scripts expect Debian 12." >&2
        exit 1
    fi
    require_root "Installing ${missing[*]}"
    echo "Installing: ${missing[*]}"
    mkdir -p "$QUORVANE_BUILD/logs"
    local QUORVANE_APT_LOCK_DEADLINE=$((SECONDS + QUORVANE_APT_LOCK_SECONDS)) QUORVANE_APT_WAIT_SAID=
    apt_get_waiting "$QUORVANE_BUILD/logs/apt-get-update.log" update -qq ||
        apt_failed update "${missing[@]}"
    apt_get_waiting "$QUORVANE_BUILD/logs/apt-get-install.log" install -y -qq --no-install-recommends "${missing[@]}" ||
        apt_failed install "${missing[@]}"
}

# Says why apt-get STEP (update or install) could not install the packages, with apt's own
# errors from its log, and stops the script.
apt_failed() { # step packages...
    local step=$1 log="$QUORVANE_BUILD/logs/apt-get-$1.log" unknown system
    shift
    unknown=$(sed -nE "s/^E: Unable to locate package (.*)/\1/p; s/^E: Package '([^']*)' has no installation candidate/\1/p" "$log" |
        sort -u | tr '\n' ' ')
    {
        if apt_lock_failed "$log"; then
            echo "Cannot install $*: another apt or dpkg (on a fresh machine, often unattended-upgrades)" \
                "kept the package manager's lock for ${QUORVANE_APT_LOCK_SECONDS}s: $(apt_lock_named "$log")." \
                "Let it finish, then run this again."
        elif [ -n "$unknown" ]; then
            system=$( (. /etc/os-release && echo "$PRETTY_NAME") 2>/dev/null) || true
            echo "Cannot install $*: apt knows no package ${unknown% }. Check that this machine runs" \
                "Debian 12 (bookworm) with its main archive in apt's sources (/etc/apt/sources.list or" \
                "/etc/apt/sources.list.d/); it runs ${system:-a system that does not name itself in /etc/os-release}."
        else
            echo "Cannot install $*: apt-get $step failed."
        fi
        echo "apt-get $step said (all of it in $log):"
        apt_said "$log"
        # An update that could not download the lists says why packages are not found or fetched.
        if [ "$step" = install ] && grep -qE "$QUORVANE_APT_SAYS" "$QUORVANE_BUILD/logs/apt-get-update.log" 2>/dev/null; then
            echo "apt-get update said:"
            apt_said "$QUORVANE_BUILD/logs/apt-get-update.log"
        fi
    } >&2
    exit 1
}

# Generates whichever of the locales (such as de_DE.UTF-8) the system lacks; stops the script
# when one cannot be.
generate_locales() {
    local locale
    for locale in "$@"; do
        # `locale -a` spells the codeset "utf8".
        locale -a | grep -qx "${locale%%.*}.utf8" && continue
        require_root "Generating the locale $locale"
        echo "Generating the locale $locale"
        run_logged "$QUORVANE_BUILD/logs/localedef-$locale.log" as_root localedef -i "${locale%%.*}" -c -f UTF-8 "$locale" ||
            { echo "Cannot generate the locale $locale (is the package locales installed?)" >&2; exit 1; }
    done
}

# The build folder of a configure preset of CMakePresets.json.
preset_folder() { # preset
    case $1 in
        release | program) echo "$QUORVANE_BUILD" ;;
        *) echo "$QUORVANE_ROOT/build-$1" ;;
    esac
}

# Whether build/ is configured with the tests (by scripts/test): scripts/run keeps them there.
release_build_has_tests() {
    grep -qx 'BUILD_TESTING:BOOL=ON' "$QUORVANE_BUILD/CMakeCache.txt" 2>/dev/null
}

# The release builds (the program's, the tests', the package's) take Debian's build flags, all
# the same, so that one compilation serves them all. Without -g: the package is stripped anyway.
release_flags() {
    local cxx ld
    # dpkg-buildflags maps the current folder to "." in file names: the source tree's, wherever
    # the script was called from.
    cd "$QUORVANE_ROOT" || return
    cxx="$(dpkg-buildflags --get CPPFLAGS) $(DEB_CXXFLAGS_MAINT_STRIP=-g dpkg-buildflags --get CXXFLAGS)" || return
    ld=$(dpkg-buildflags --get LDFLAGS) || return
    printf '%s\n' "-DCMAKE_CXX_FLAGS=$cxx" "-DCMAKE_EXE_LINKER_FLAGS=$ld" "-DCMAKE_SHARED_LINKER_FLAGS=$ld"
}

# With ccache, a build whose compiler and flags another build already used takes its objects:
# paths are hashed relative to the source tree, so the folders of the builds may differ. The
# cache lies with the build folders unless CCACHE_DIR names another. Sets QUORVANE_LAUNCHER to
# the setting that says so, or that says no launcher: a folder configured with ccache then
# still builds once ccache is gone.
use_compiler_launcher() {
    QUORVANE_LAUNCHER=-DCMAKE_CXX_COMPILER_LAUNCHER=
    command -v ccache >/dev/null || return 0
    export CCACHE_DIR=${CCACHE_DIR:-$QUORVANE_ROOT/build-ccache} CCACHE_BASEDIR=$QUORVANE_ROOT CCACHE_NOHASHDIR=1
    # The tests' precompiled header is cached as well: its macros and __TIME__ do not change
    # what the objects hold.
    export CCACHE_SLOPPINESS=pch_defines,time_macros
    QUORVANE_LAUNCHER=-DCMAKE_CXX_COMPILER_LAUNCHER=ccache
}

# Configures a preset's folder (again each time, so that a folder configured by hand or by an
# older preset gets the preset's settings) and builds it incrementally with the build preset of
# the same name, or another that builds from it (such as "program", without the tests).
build_preset() { # configure-preset [build-preset]
    local configure=$1 build=${2:-$1} settings=() flags
    case $configure in
        release | program | package)
            flags=$(release_flags) || return
            mapfile -t settings <<<"$flags"
            ;;
    esac
    use_compiler_launcher
    settings+=("$QUORVANE_LAUNCHER")
    (cd "$QUORVANE_ROOT" && cmake --preset "$configure" "${settings[@]}" >/dev/null &&
        cmake --build --preset "$build")
}

# Runs a test preset of CMakePresets.json; further arguments go to ctest.
test_preset() { # preset [ctest options...]
    local preset=$1
    shift
    # A build configured without its tests would otherwise pass having run none.
    (cd "$QUORVANE_ROOT" && ctest --preset "$preset" --no-tests=error "$@")
}

#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The Debian package that scripts/package leaves in its folder, inspected as Debian would: its
# fields, its files, the program in it run without a display, whether apt could install it here,
# and Debian's lint tool, whose remaining warnings docs/packaging.md must each explain.
set -euo pipefail
folder=${1:?the package build folder}
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
ok() { echo "ok: $*"; }

debs=("$folder"/*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || { echo "FAIL: not one package in $folder"; exit 1; }
deb=$(realpath "${debs[0]}")
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$folder/CMakeCache.txt")
field() { dpkg-deb -f "$deb" "$1"; }

# The distribution build found neither Qt Test nor Google Benchmark.
if grep -qE '^(Qt6Test_DIR|benchmark_DIR):PATH=/' "$folder/CMakeCache.txt"; then
    fail "the package build looked for Qt Test or Google Benchmark"
fi

# One version everywhere: the project's, the package's, the program's, the release history's
# and the AppStream file's newest release.
dpkg-deb -x "$deb" "$work/root"
[ "$(field Package)" = quorvane ] || fail "the package is called $(field Package)"
[ "$(field Version)" = "$version" ] || fail "the package's version is $(field Version), not $version"
answer=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$work/root/usr/bin/quorvane" --version) ||
    fail "the packaged program's --version failed"
[ "$answer" = "quorvane $version" ] || fail "the packaged program says '$answer'"
changelog=$(zcat "$work/root/usr/share/doc/quorvane/changelog.gz" | sed -n '1s/^quorvane (\([^)]*\)).*/\1/p')
[ "$changelog" = "$version" ] || fail "the release history's newest entry is '$changelog'"
release=$(grep -o '<release version="[^"]*"' "$work/root/usr/share/metainfo/io.github.quorvane.quorvane.metainfo.xml" |
    head -n 1 | cut -d'"' -f2)
[ "$release" = "$version" ] || fail "the AppStream file's newest release is '$release'"
ok "version $version throughout"

# Every library the program is linked to comes from a package it depends on.
depends=$(field Depends)
names=$(tr ',|' '\n\n' <<<"$depends" | sed 's/(.*//; s/ //g')
owner_of() { # a library's path, as the loader resolves it
    local path
    for path in "$1" "/usr$1" "$(realpath "$1")"; do
        dpkg-query -S "$path" 2>/dev/null | head -n 1 | cut -d: -f1 | grep . && return
    done
}
needed=$(readelf -d "$work/root/usr/bin/quorvane" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
checked=0
while read -r library path; do
    grep -qxF "$library" <<<"$needed" || continue
    checked=$((checked + 1))
    owner=$(owner_of "$path")
    [ -n "$owner" ] || { fail "no installed package has $library ($path)"; continue; }
    grep -qxF "$owner" <<<"$names" || fail "$library ($owner) is not among the dependencies: $depends"
done < <(ldd "$work/root/usr/bin/quorvane" | awk '$2 == "=>" && $3 ~ /^\// {print $1, $3}')
[ "$checked" -eq "$(wc -l <<<"$needed")" ] || fail "only $checked of the libraries were found: $needed"
grep -q 'libqt6widgets6 (>= ' <<<"$depends" || fail "no versioned dependency on Qt Widgets: $depends"
ok "dependencies: $depends"

# The narrow fonts the tool window's captions need, and Qt's translations, are recommended;
# each font package named has one of the families the tool window looks for.
recommends=$(field Recommends)
for package in fonts-urw-base35 fonts-dejavu-extra qt6-translations-l10n; do
    grep -q "$package" <<<"$recommends" || fail "$package is not recommended: $recommends"
done
dpkg -L fonts-urw-base35 | grep -q 'NimbusSansNarrow-Regular' || fail "fonts-urw-base35 has no Nimbus Sans Narrow"
dpkg -L fonts-dejavu-extra | grep -q 'DejaVuSansCondensed.ttf' || fail "fonts-dejavu-extra has no DejaVu Sans Condensed"
ok "recommends: $recommends"

# What it holds: the program, stripped and with no search path of its own, and nothing but
# the program's own files.
files=$(dpkg-deb -c "$deb" | awk '{print $6}' | grep -v '/$' | sed 's|^\./|/|' | sort)
expected=$(
    printf '%s\n' /usr/bin/quorvane /usr/share/applications/io.github.quorvane.quorvane.desktop \
        /usr/share/metainfo/io.github.quorvane.quorvane.metainfo.xml \
        /usr/share/icons/hicolor/scalable/apps/io.github.quorvane.quorvane.svg \
        /usr/share/man/man1/quorvane.1.gz /usr/share/doc/quorvane/copyright /usr/share/doc/quorvane/changelog.gz \
        /usr/bin/quorvane-outline /usr/share/man/man1/quorvane-outline.1.gz
    for size in 16 32 48 64 128 256; do
        echo "/usr/share/icons/hicolor/${size}x${size}/apps/io.github.quorvane.quorvane.png"
    done | sort
)
[ "$files" = "$(sort <<<"$expected")" ] || fail "the package's files differ: $(diff <(echo "$expected" | sort) <(echo "$files") | grep '^[<>]' | tr '\n' ' ')"
for program in quorvane quorvane-outline; do
    binary=$work/root/usr/bin/$program
    if readelf -S "$binary" | grep -qE '\.symtab|\.debug_'; then
        fail "$program is not stripped"
    fi
    if readelf -d "$binary" | grep -qE 'RPATH|RUNPATH'; then
        fail "$program has a search path: $(readelf -d "$binary" | grep -E 'RPATH|RUNPATH')"
    fi
done
ok "files, stripped, no search path"

# The manual pages render without a warning.
for page in quorvane quorvane-outline; do
    warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z \
        "$work/root/usr/share/man/man1/$page.1.gz" 2>&1 >/dev/null)
    [ -z "$warnings" ] || fail "the manual page of $page: $warnings"
done

# Every command and export format of the packaged quorvane-outline, as the tool itself lists
# them, is named in both manual pages, the AppStream description and the package's
# Description, so that a new one cannot ship undescribed: by the tool's own name for it, or as
# the table says prose names it.
declare -A named=(
    [check]='checks?' [render]='renders?' [export]='exports?' [simplify]='simplif(y|ies)' [trace]='traces?'
    [--each]='many files at once'
    [json]='JSON' [svg]='SVG' [csv]='CSV' [godot]='Godot (4 )?(text )?scene' [box2d]='Box2D'
    [box2d-cpp]='C\+\+' [matter]='Matter\.js' [tiled]='Tiled'
    [godot-shape]='Godot (4 )?shape|ConcavePolygonShape2D'
)
tool=$work/root/usr/bin/quorvane-outline
help=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$tool" --help)
items=$(sed -n 's/^  \([a-z][a-z-]*\) .*/\1/p' <<<"$help" | sort -u)
grep -q -- '--each' <<<"$help" && items+=$'\n--each'
# A format it does not know makes it list those it does (and exit 2).
formats=$("$tool" export - --to '?' </dev/null 2>&1 | sed -n "s/.*--to takes \(.*\), not '?'.*/\1/p" || true)
[ -n "$formats" ] || fail "quorvane-outline no longer lists its formats when --to is wrong"
items+=$'\n'$(sed 's/ or /, /; s/, /\n/g' <<<"$formats")
flat() { tr -s ' \t\n' ' '; }
declare -A texts=(
    ["the package's Description"]=$(field Description | sed 's/^ \.$//' | flat)
    ["the AppStream description"]=$(sed -n '/<description>/,/<\/description>/p' \
        "$work/root/usr/share/metainfo/io.github.quorvane.quorvane.metainfo.xml" | sed 's/<[^>]*>//g' | flat)
)
for page in quorvane quorvane-outline; do
    texts["the manual page of $page"]=$(LC_ALL=C.UTF-8 MANWIDTH=10000 man -E UTF-8 -l \
        "$work/root/usr/share/man/man1/$page.1.gz" 2>/dev/null | col -b | flat)
done
while read -r item; do
    [ -n "${named[$item]:-}" ] || { fail "quorvane-outline has '$item', which this test's table does not name"; continue; }
    for what in "${!texts[@]}"; do
        grep -qE "(^|[^[:alnum:]-])$item([^[:alnum:]-]|$)|\\b(${named[$item]})" <<<"${texts[$what]}" || fail "$what does not name '$item' (/${named[$item]}/)"
    done
done <<<"$items"
ok "every command and format of quorvane-outline described: $(tr '\n' ' ' <<<"$items")"

# apt would install it here, with what the dependencies name.
if ! apt-get install --simulate --no-install-recommends "$deb" >"$work/apt.log" 2>&1 ||
    ! grep -qE '^Inst quorvane |quorvane is already the newest version' "$work/apt.log"; then
    fail "apt would not install it: $(cat "$work/apt.log")"
fi
ok "apt would install it"

# Debian's lint tool: no errors, and every warning explained in docs/packaging.md.
# Lintian leaves a cache of what it read from the ELF files (mldbm-elf-*) in TMPDIR: here, in
# the test's folder.
mkdir -p "$work/lintian-tmp"
TMPDIR="$work/lintian-tmp" lintian --display-level '>=warning' "$deb" >"$work/lintian.log" 2>/dev/null || true
while read -r severity tag; do
    case $severity in
    E) fail "lintian error: $tag" ;;
    W) grep -q "\`$tag\`" "$root/docs/packaging.md" || fail "lintian warning $tag is not explained in docs/packaging.md" ;;
    esac
done < <(sed -n 's/^\([EW]\): quorvane[^:]*: \([^ ]*\).*/\1 \2/p' "$work/lintian.log")
ok "lintian: $(grep -c '^[EW]:' "$work/lintian.log" || true) errors and warnings"

[ "$failures" -eq 0 ] || exit 1
echo "ok: the package $(basename "$deb")"

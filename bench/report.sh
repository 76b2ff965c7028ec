#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Turns the results under build/bench/ into a table of figures, baselines and ratios (printed,
# and written as table.md beside them) and a plot of redraw time against vertex count.
# Usage: bench/report.sh RESULTS_DIR [--docs | --quick]; --docs copies both into docs/;
# --quick reports only the rows that carry a target, as scripts/bench --quick measures them.
# A row whose figure or baseline is not in the results prints "not run" and names what is
# missing; when any such row carries a target the report fails (status 1, after the table).
# bench/report.sh --benchmarks [--quick] prints the names of the rows of results.json that the
# report reads, one a line, so that a run can measure exactly those.
set -euo pipefail
# Numbers are read and written with a decimal point, whatever the user's locale.
export LC_NUMERIC=C
root=$(cd "$(dirname "$0")/.." && pwd)
listing=
if [ "${1:-}" = --benchmarks ]; then
    # With no results at all every row comes out not run, and each lookup notes its name.
    listing=$(mktemp)
    trap 'rm -f "$listing"' EXIT
    out=/nonexistent
    docs=${2:-}
else
    out=$1
    docs=${2:-}
fi
quick=false
[ "$docs" = --quick ] && quick=true

if [ -z "$listing" ]; then
    for file in results.json results-2-cores.json startup.json first_frame.json memory.json; do
        if [ -e "$out/$file" ] && ! jq -e . "$out/$file" >/dev/null 2>&1; then
            echo "warning: $out/$file is not readable JSON: its rows count as not run" >&2
        fi
    done
fi

# Every figure is read once, into tables keyed by file and name (a jq for each lookup took
# seconds). A row's median is in milliseconds; the counters and memory figures are numbers as
# written. Whatever a file does not hold as a number is not in the tables, never 0.
declare -A medians=() counters=() memory=()
for file in results.json results-2-cores.json; do
    [ -e "$out/$file" ] || continue
    while IFS=$'\t' read -r name value; do
        medians["$file|$name"]=$value
    done < <(jq -r '.benchmarks[]? | select(.name | endswith("_median")) | select(.real_time | type == "number")
        | [(.name | sub("_median$"; "") | sub("/real_time$"; "")),
           .real_time * ({"ns": 1e-6, "us": 1e-3, "ms": 1, "s": 1e3}[.time_unit] // empty)] | select(length == 2) | @tsv' \
        "$out/$file" 2>/dev/null || true)
done
if [ -e "$out/results.json" ]; then
    while IFS=$'\t' read -r name field value; do
        counters["$name|$field"]=$value
    done < <(jq -r '.benchmarks[]? | select(.name | endswith("/real_time_median")) | (.name | sub("/real_time_median$"; "")) as $name
        | to_entries[] | select(.value | type == "number") | [$name, .key, .value] | @tsv' "$out/results.json" 2>/dev/null || true)
fi
if [ -e "$out/memory.json" ]; then
    while IFS=$'\t' read -r name field value; do
        memory["$name|$field"]=$value
    done < <(jq -r 'to_entries[]? | .key as $name | .value | to_entries[]?
        | select((.value | type == "number") or (.key == "refused" and (.value | type == "boolean")))
        | [$name, .key, .value] | @tsv' "$out/memory.json" 2>/dev/null || true)
fi
# Rows timed by the wall clock carry Google Benchmark's "/real_time": the tables leave it out.
median() { # row [file]
    local file=${2:-results.json}
    if [ -n "$listing" ] && [ "$file" = results.json ]; then echo "$1" >>"$listing"; fi
    echo "${medians["$file|$1"]:-}"
}
counter() { echo "${counters["$1|$2"]:-}"; } # row counter
mem() { echo "${memory["$1|$2"]:-}"; } # picture field
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b == 0) print "inf"; else printf "%.2f", a / b }'; }
verdict() { awk -v r="$1" -v t="$2" 'BEGIN { print (r != "inf" && r + 0 <= t + 0 ? "met" : "NOT met") }'; }
below() { awk -v f="$1" -v t="$2" 'BEGIN { print (f + 0 < t + 0 ? "met" : "NOT met") }'; }

rows=()
unrun=()
# A row that was not run: no figure, no ratio, no verdict, and why. One that carries a target
# fails the report.
not_run() { # label target reason
    rows+=("| $1 | not run | | | $2 | not run: $3 |")
    case $2 in "" | -) ;; *) unrun+=("$1") ;; esac
}
# Succeeds when every value is there; otherwise adds the row as not run, naming what is
# missing, and fails.
measured() { # label target what=value...
    local label=$1 target=$2 pair missing=""
    shift 2
    for pair in "$@"; do
        [ -n "${pair##*=}" ] || missing+="${missing:+, }${pair%=*}"
    done
    [ -z "$missing" ] && return 0
    not_run "$label" "$target" "no $missing"
    return 1
}
# A figure in milliseconds below a limit, or with none where the limit is empty.
timed_row() { # row limit
    local figure target="" mark=""
    figure=$(median "$1")
    [ -n "$2" ] && target="< $2 ms"
    measured "\`$1\`" "$target" "\`$1\`=$figure" || return 0
    [ -n "$2" ] && mark=$(below "$figure" "$2")
    rows+=("| \`$1\` | $(printf '%.4g' "$figure") ms | | | $target | $mark |")
}
# A figure against its baseline, both in milliseconds, within a ratio.
row() { # figure-row baseline-row format target
    local figure baseline r
    figure=$(median "$1")
    baseline=$(median "$2")
    measured "\`$1\`" "≤ $4" "\`$1\`=$figure" "\`$2\`=$baseline" || return 0
    r=$(ratio "$figure" "$baseline")
    # shellcheck disable=SC2059 # the format is the caller's
    rows+=("| \`$1\` | $(printf "$3" "$figure") ms | $(printf "$3" "$baseline") ms | $r | ≤ $4 | $(verdict "$r" "$4") |")
}

for order in outline random; do
    for canvas in 4096x3072 8000x6000; do
        row "click/$order/32767/$canvas" "click_limit/$order/32767/$canvas" %.4g 1.3
    done
done
# One step of undo or redo of a click, within the click's own budget.
for order in outline random; do
    for canvas in 4096x3072 8000x6000; do
        row "undo/$order/32767/$canvas" "click_limit/$order/32767/$canvas" %.4g 1.3
    done
done
# Delete and Shift+click's insert at 32768 vertices, within the click's own budget; a right
# click's pick among them under 1 ms; one step of a drag within the frame time of a 60 Hz screen
# (random order redraws as a click does, far beyond it, and has no target, as the zoom step).
for order in outline random; do
    for edit in delete insert; do
        row "$edit/$order/32767/4096x3072" "click_limit/$order/32767/4096x3072" %.4g 1.3
    done
done
for order in outline random; do
    for kind in pick:1 drag_step:16; do
        limit=${kind#*:}
        [ "$order" = random ] && [ "$limit" = 16 ] && limit=""
        timed_row "${kind%:*}/$order/32767/4096x3072" "$limit"
    done
done
# A click at 8x, against the same changed-area limit as a click at 1:1; one zoom step with the
# whole outline on the screen, against the frame time of a 60 Hz screen; and the peak of the
# process's memory above where the steps started, against the picture's own size.
for order in outline random; do
    row "click_zoomed/$order/32767/4096x3072/8x" "click_limit/$order/32767/4096x3072" %.4g 1.3
done
for order in outline random; do
    name="zoom_step/$order/32767/8000x6000/1_6-1_8"
    timed_row "$name" "$([ "$order" = outline ] && echo 16)"
    peak=$(counter "$name" peak_above_start_MiB)
    picture=$(counter "$name" picture_MiB)
    label="\`$name\` (peak memory above the steps' start)"
    if measured "$label" "≤ 0.10" "\`$name\` peak_above_start_MiB=$peak" "\`$name\` picture_MiB=$picture"; then
        r=$(ratio "$peak" "$picture")
        rows+=("| $label | $(printf '%.1f' "$peak") MiB | picture $(printf '%.0f' "$picture") MiB | $r | ≤ 0.10 | $(verdict "$r" 0.10) |")
    fi
done
# One wheel step at 1:1 where no edge shows (outline order), against what the strip it brings
# into view may cost; random order's edges cross the view, without a target.
for order in outline random; do
    timed_row "scroll_step/$order/32767/8000x6000/1_1" "$([ "$order" = outline ] && echo 5)"
done
# The redraw against the same work by plain loops (tiles of one byte a pixel, erasing what the
# last drawing inked), and against the drawing alone into one flat layer, which clears nothing:
# a lower bound, without a target.
for order in outline random; do
    for canvas in 1024x768 4096x3072; do
        for last in 0 999 9999 32767; do
            target=-
            [ "$canvas" = 4096x3072 ] && [ "$last" = 32767 ] && target="≤ 1.5"
            $quick && [ "$target" = - ] && continue
            name="redraw/$order/$last/$canvas"
            limit="tiled_draw_limit/$order/$last/$canvas"
            figure=$(median "$name")
            baseline=$(median "$limit")
            label="\`$name\` against \`tiled_draw_limit\`"
            measured "$label" "$target" "\`$name\`=$figure" "\`$limit\`=$baseline" || continue
            r=$(ratio "$figure" "$baseline")
            mark=""
            [ "$target" != - ] && mark=$(verdict "$r" 1.5)
            rows+=("| $label | $(printf '%.4g' "$figure") ms | $(printf '%.4g' "$baseline") ms | $r | $target | $mark |")
        done
    done
done
# Rows without a target: a figure against another, in milliseconds.
compare() { # label figure-row baseline-row format
    local figure baseline
    figure=$(median "$2")
    baseline=$(median "$3")
    measured "$1" - "\`$2\`=$figure" "\`$3\`=$baseline" || return 0
    # shellcheck disable=SC2059 # the format is the caller's
    rows+=("| $1 | $(printf "$4" "$figure") ms | $(printf "$4" "$baseline") ms | $(ratio "$figure" "$baseline") | - |  |")
}
$quick || for order in outline random; do
    for canvas in 1024x768 4096x3072; do
        name="redraw/$order/32767/$canvas"
        compare "\`$name\` against \`draw_limit\` (lower bound)" "$name" "draw_limit/$order/32767/$canvas" %.4g
    done
done
# Qt's painter doing the same drawing (the layer cleared once, not at each drawing: a lower
# bound on its time): the reason the layer has a rasteriser of its own.
$quick || for order in outline random; do
    name="redraw/$order/32767/4096x3072"
    compare "\`$name\` against \`redraw_qpainter\` (Qt's painter, drawing only)" "$name" "redraw_qpainter/$order/32767/4096x3072" %.4g
done
# The batched redraw on every core the run may use, and on two of them (scripts/bench says why
# when it could not run the latter).
for cores in all 2; do
    file=results.json
    [ "$cores" = 2 ] && file=results-2-cores.json
    target=0.25
    [ "$cores" = 2 ] && target=1
    label="\`redraw/random/32767/4096x3072\` on $cores cores against one by one"
    reason=$(jq -r '.not_run // empty' "$out/$file" 2>/dev/null || true)
    if [ -n "$reason" ]; then
        not_run "$label" "≤ $target" "$reason"
        continue
    fi
    batched=$(median redraw/random/32767/4096x3072 "$file")
    single=$(median redraw_one_by_one/random/32767/4096x3072 "$file")
    where=""
    [ "$cores" = 2 ] && where=" in results-2-cores.json"
    measured "$label" "≤ $target" "\`redraw/random/32767/4096x3072\`$where=$batched" \
        "\`redraw_one_by_one/random/32767/4096x3072\`$where=$single" || continue
    r=$(ratio "$batched" "$single")
    rows+=("| $label | $(printf '%.4g' "$batched") ms | $(printf '%.4g' "$single") ms | $r | ≤ $target | $(verdict "$r" "$target") |")
done
for order in outline random; do
    row "composite/$order/32767/4096x3072" "composite_qpainter/$order/32767/4096x3072" %.4g 1
done
for kind in new existing; do
    row "save/$kind/32767" "save_limit/$kind/32767" %.4g 2
done
# Bitmaps against reading the file's bytes and writing a 32-bit picture once; PNG, JPEG (plain
# and progressive) and GIF, whose decoding is the work, against Qt's own reader as it comes.
# PNG, the format game art uses most, at least 1.3 times as fast as Qt's reader.
for kind in bmp24 bmp8 png png16 jpeg jpeg_progressive gif; do
    name="load/$kind/8000x6000"
    case $kind in
    bmp*) row "$name" "load_limit/$kind/8000x6000" %.1f 1.3 ;;
    png) row "$name" "load_qt/$kind/8000x6000" %.1f 0.77 ;;
    *) row "$name" "load_qt/$kind/8000x6000" %.1f 1.0 ;;
    esac
done
$quick || for kind in bmp24 bmp8; do
    compare "\`load/$kind/8000x6000\` against Qt's reader" "load/$kind/8000x6000" "load_qt/$kind/8000x6000" %.1f
done
row reader/32767 reader_limit/32767 %.4g 2
for order in outline random; do
    figure=$(median "check/$order/32767")
    pairs=$(median "self_intersections_by_pairs/$order/32767")
    label="\`check/$order/32767\` against every pair"
    if measured "$label" "< 1000 ms" "\`check/$order/32767\`=$figure" "\`self_intersections_by_pairs/$order/32767\`=$pairs"; then
        rows+=("| $label | $(printf '%.4g' "$figure") ms | $(printf '%.4g' "$pairs") ms | $(ratio "$figure" "$pairs") | < 1000 ms | $(below "$figure" 1000) |")
    fi
    $quick || compare "\`self_intersections/$order/32767\`" "self_intersections/$order/32767" "self_intersections_by_pairs/$order/32767" %.4g
done
# Listing up to 100000 pairs in one sweep: all 81909 of six zigzags, and the first 100001 of a
# random outline's.
for outline in zigzags random; do
    name="self_intersections_listed/$outline/32767"
    figure=$(median "$name")
    label="\`$name\` (up to 100000 pairs)"
    measured "$label" "< 1000 ms" "\`$name\`=$figure" || continue
    rows+=("| $label | $(printf '%.4g' "$figure") ms | | | < 1000 ms | $(below "$figure" 1000) |")
done
# quorvane-outline tracing a sprite at the picture limit, in a process of its own: the peak of
# its resident memory against the budget of a load, and its time.
name="trace/16384x16384"
figure=$(median "$name")
peak=$(counter "$name" peak_MiB)
budget=$(counter "$name" budget_MiB)
label="\`$name\` (peak memory of the whole process)"
if measured "$label" "≤ 1.00" "\`$name\`=$figure" "\`$name\` peak_MiB=$peak" "\`$name\` budget_MiB=$budget"; then
    r=$(ratio "$peak" "$budget")
    rows+=("| $label | $(printf '%.0f' "$peak") MiB | budget $(printf '%.0f' "$budget") MiB | $r | ≤ 1.00 | $(verdict "$r" 1.00) |")
    rows+=("| \`$name\` (time of the whole process) | $(printf '%.4g' "$figure") ms | | | | |")
fi
# Tracing sprites with holes and islands against OpenCV's contours and Douglas and Peucker on
# the same pixels at the same tolerance, in the same process.
for side in 4096x4096 8192x8192; do
    row "trace/$side/holes_and_islands" "trace_opencv/$side/holes_and_islands" %.4g 0.5
    $quick || compare "\`trace/$side/holes_and_islands\` against \`trace_potrace\` (its whole trace as polygons)" \
        "trace/$side/holes_and_islands" "trace_potrace/$side/holes_and_islands" %.4g
done
startup_field() { jq -r --arg field "$1" '.[$field] | numbers' "$out/startup.json" 2>/dev/null || true; }
startup=$(startup_field startup_ms)
minimal=$(startup_field startup_limit_ms)
if measured "\`startup\`" "≤ 1.3" "startup_ms in startup.json=$startup" "startup_limit_ms in startup.json=$minimal"; then
    r=$(ratio "$startup" "$minimal")
    rows+=("| \`startup\` | $startup ms | $minimal ms | $r | ≤ 1.3 | $(verdict "$r" 1.3) |")
fi
captioned=$(startup_field startup_captioned_limit_ms)
label="\`startup\` against two windows with one caption"
if ! $quick && measured "$label" "" "startup_ms in startup.json=$startup" "startup_captioned_limit_ms in startup.json=$captioned"; then
    rows+=("| $label | $startup ms | $captioned ms | $(ratio "$startup" "$captioned") | | |")
fi
# From file to first frame (bench/first_frame.sh): `quorvane PICTURE` until the screen shows the
# picture whole, against the same decoder alone in a process of its own plus the empty start-up.
frame_field() { jq -r "$1 | numbers" "$out/first_frame.json" 2>/dev/null || true; }
empty=$(frame_field .startup_ms)
for kind in bmp24 bmp8 png png16 png_alpha jpeg jpeg_progressive gif; do
    frame=$(frame_field ".first_frame_ms.$kind")
    decode=$(frame_field ".decode_ms.$kind")
    label="\`first_frame/$kind/8000x6000\` against the decode alone and the empty start-up"
    measured "$label" "≤ 1.15" "first_frame_ms.$kind in first_frame.json=$frame" \
        "decode_ms.$kind in first_frame.json=$decode" "startup_ms in first_frame.json=$empty" || continue
    sum=$(awk -v d="$decode" -v s="$empty" 'BEGIN { print d + s }')
    r=$(ratio "$frame" "$sum")
    rows+=("| $label | $(printf '%.1f' "$frame") ms | $(printf '%.1f' "$sum") ms ($(printf '%.1f' "$decode") + $(printf '%.1f' "$empty")) | $r | ≤ 1.15 | $(verdict "$r" 1.15) |")
done
mib() { echo $(( ($1 + 512) / 1024 )); }
# 8000 x 6000: the peak above idle once the picture is loaded onto the canvas, and once the
# window is fitted to it, repainted and an outline drawn, against the picture's 32-bit size.
for kind in bmp24 bmp8 png png16 jpeg; do
    idle=$(mem "$kind" idle_kib)
    picture=$(mem "$kind" picture_kib)
    for stage in load shown; do
        peak=$(mem "$kind" "${stage}_kib")
        what="loaded"
        [ "$stage" = shown ] && what="loaded and shown"
        label="\`memory/$kind/8000x6000\` (peak above idle, $what)"
        measured "$label" "≤ 1.15" "$kind idle_kib in memory.json=$idle" "$kind ${stage}_kib in memory.json=$peak" \
            "$kind picture_kib in memory.json=$picture" || continue
        above=$((peak - idle))
        r=$(ratio "$above" "$picture")
        rows+=("| $label | $(mib "$above") MiB | picture $(mib "$picture") MiB | $r | ≤ 1.15 | $(verdict "$r" 1.15) |")
    done
done
# At the limit of each decoder, and a bomb: the load's peak above idle against the budget. The
# pictures are those make_pictures wrote (pictures.txt), whether or not their probe gave a figure.
if [ -n "$listing" ] || [ ! -e "$out/pictures.txt" ]; then
    not_run "\`memory/limit-…\` and \`memory/bomb-…\`" "≤ 1.00" "no pictures.txt"
else
    while read -r name _ <&3; do
        [[ $name == limit-* || $name == bomb-* ]] || continue
        idle=$(mem "$name" idle_kib)
        peak=$(mem "$name" load_kib)
        budget=$(mem "$name" budget_kib)
        picture=$(mem "$name" picture_kib)
        measured "\`memory/$name\` (peak above idle of the load)" "≤ 1.00" "$name idle_kib in memory.json=$idle" \
            "$name load_kib in memory.json=$peak" "$name budget_kib in memory.json=$budget" \
            "$name picture_kib in memory.json=$picture" || continue
        above=$((peak - idle))
        r=$(ratio "$above" "$budget")
        outcome="picture $(mib "$picture") MiB"
        [ "$(mem "$name" refused)" = true ] && outcome="refused"
        rows+=("| \`memory/$name\` (peak above idle of the load; $outcome) | $(mib "$above") MiB | budget $(mib "$budget") MiB | $r | ≤ 1.00 | $(verdict "$r" 1.00) |")
    done 3< "$out/pictures.txt"
fi

if [ -n "$listing" ]; then
    awk '!seen[$0]++' "$listing"
    exit 0
fi

# Said after the table, and the status the caller sees.
verdict_of_run() {
    [ ${#unrun[@]} -eq 0 ] && return 0
    echo
    echo "Not run, though they carry a target (${#unrun[@]}):"
    printf '  %s\n' "${unrun[@]}"
    return 1
}

cores=$(nproc)
cpu=$(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//')
{
    echo "| Benchmark | Ours (median) | Baseline (median) | Ratio | Target | |"
    echo "|---|---|---|---|---|---|"
    printf '%s\n' "${rows[@]}"
} > "$out/table.md"

if $quick; then
    cat "$out/table.md"
    echo
    echo "Machine: $cores cores ($cpu); the rows that carry a target, of a quick run."
    verdict_of_run || exit 1
    exit 0
fi

# The plot: redraw time against vertex count on the large canvas, of the points measured.
for order in outline random; do
    for kind in redraw tiled_draw_limit draw_limit; do
        for last in 0 999 9999 32767; do
            figure=$(median "$kind/$order/$last/4096x3072")
            if [ -n "$figure" ]; then echo "$((last + 1)) $figure"; fi
        done > "$out/plot-$kind-$order.dat"
    done
done
gnuplot <<PLOT || echo "warning: no plot (gnuplot failed)" >&2
set terminal pngcairo size 900,560 font "DejaVu Sans,11"
set output "$out/redraw.png"
set title "Click redraw on a 4096 x 3072 canvas ($cores cores)"
set xlabel "vertices"
set ylabel "milliseconds (median)"
set logscale xy
set key top left
set grid
plot "$out/plot-redraw-outline.dat" with linespoints lw 2 title "ours, outline order", \
     "$out/plot-tiled_draw_limit-outline.dat" with linespoints dt 2 title "plain loops, tiles, erasing, outline order", \
     "$out/plot-draw_limit-outline.dat" with linespoints dt 3 title "plain loops, flat, no erase, outline order", \
     "$out/plot-redraw-random.dat" with linespoints lw 2 title "ours, random order", \
     "$out/plot-tiled_draw_limit-random.dat" with linespoints dt 2 title "plain loops, tiles, erasing, random order", \
     "$out/plot-draw_limit-random.dat" with linespoints dt 3 title "plain loops, flat, no erase, random order"
PLOT

cat "$out/table.md"
echo
echo "Machine: $cores cores ($cpu). Plot: $out/redraw.png"
status=0
verdict_of_run || status=1

if [ "$docs" = --docs ]; then
    # A table with rows that should have been measured and were not stays out of the docs.
    if [ $status -ne 0 ]; then
        echo "docs/performance.md left as it was: rows with a target were not run"
        exit $status
    fi
    cp "$out/redraw.png" "$root/docs/redraw.png"
    sed -e "/^<!-- results -->/,/^<!-- end of results -->/{/^<!--/!d}" \
        -e "/^<!-- results -->/r $out/table.md" \
        -e "s/^Measured on a machine of .*/Measured on a machine of $cores cores ($cpu), $(date -u +%Y-%m-%d)./" \
        -i "$root/docs/performance.md"
    echo "Wrote docs/performance.md and docs/redraw.png"
fi
exit $status

#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Turns the results under build/bench/ into a table of figures, baselines and ratios (printed,
# and written as performance.md beside them) and a plot of redraw time against vertex count.
# Usage: bench/report.sh RESULTS_DIR [--docs | --quick]; --docs copies both into docs/;
# --quick reports only the rows that carry a target, as scripts/bench --quick measures them.
set -euo pipefail
# Numbers are read and written with a decimal point, whatever the user's locale.
export LC_NUMERIC=C
out=$1
docs=${2:-}
quick=false
[ "$docs" = --quick ] && quick=true
root=$(cd "$(dirname "$0")/.." && pwd)

# Rows timed by the wall clock carry Google Benchmark's "/real_time" suffix.
median() {
    jq -r --arg name "$1" '.benchmarks[] | select(.name == $name + "_median" or .name == $name + "/real_time_median") | .real_time' \
        "${2:-$out/results.json}"
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
verdict() { awk -v r="$1" -v t="$2" 'BEGIN { print (r <= t ? "met" : "NOT met") }'; }

rows=()
row() { # name figure baseline unit target
    local r
    r=$(ratio "$2" "$3")
    rows+=("| \`$1\` | $2 $4 | $3 $4 | $r | ≤ $5 | $(verdict "$r" "$5") |")
}
for order in outline random; do
    for canvas in 4096x3072 8000x6000; do
        row "click/$order/32767/$canvas" "$(median "click/$order/32767/$canvas" | xargs printf '%.4g')" \
            "$(median "click_limit/$order/32767/$canvas" | xargs printf '%.4g')" ms 1.3
    done
done
# One step of undo or redo of a click, within the click's own budget.
for order in outline random; do
    for canvas in 4096x3072 8000x6000; do
        row "undo/$order/32767/$canvas" "$(median "undo/$order/32767/$canvas" | xargs printf '%.4g')" \
            "$(median "click_limit/$order/32767/$canvas" | xargs printf '%.4g')" ms 1.3
    done
done
# A click at 8x, against the same changed-area limit as a click at 1:1; one zoom step with the
# whole outline on the screen, against the frame time of a 60 Hz screen; and the peak of the
# process's memory above where the steps started, against the picture's own size.
counter() { # row counter
    jq -r --arg name "$1" --arg field "$2" '.benchmarks[] | select(.name == $name + "/real_time_median") | .[$field]' \
        "$out/results.json"
}
for order in outline random; do
    row "click_zoomed/$order/32767/4096x3072/8x" "$(median "click_zoomed/$order/32767/4096x3072/8x" | xargs printf '%.4g')" \
        "$(median "click_limit/$order/32767/4096x3072" | xargs printf '%.4g')" ms 1.3
done
for order in outline random; do
    name="zoom_step/$order/32767/8000x6000/1_6-1_8"
    figure=$(median "$name")
    target="< 16 ms"
    mark=$(awk -v f="$figure" 'BEGIN { print (f < 16 ? "met" : "NOT met") }')
    [ "$order" = random ] && target="" && mark=""
    rows+=("| \`$name\` | $(printf '%.4g' "$figure") ms | | | $target | $mark |")
    peak=$(counter "$name" peak_above_start_MiB)
    picture=$(counter "$name" picture_MiB)
    r=$(ratio "$peak" "$picture")
    rows+=("| \`$name\` (peak memory above the steps' start) | $(printf '%.1f' "$peak") MiB | picture $(printf '%.0f' "$picture") MiB | $r | ≤ 0.10 | $(verdict "$r" 0.10) |")
done
# The redraw against the same work by plain loops (tiles of one byte a pixel, erasing what the
# last drawing inked), and against the drawing alone into one flat layer, which clears nothing:
# a lower bound, without a target.
for order in outline random; do
    for canvas in 1024x768 4096x3072; do
        for last in 0 999 9999 32767; do
            target=-
            [ "$canvas" = 4096x3072 ] && [ "$last" = 32767 ] && target=1.5
            $quick && [ "$target" = - ] && continue
            name="redraw/$order/$last/$canvas"
            r=$(ratio "$(median "$name")" "$(median "tiled_draw_limit/$order/$last/$canvas")")
            mark=""
            [ "$target" != - ] && mark=$(verdict "$r" "$target")
            rows+=("| \`$name\` against \`tiled_draw_limit\` | $(median "$name" | xargs printf '%.4g') ms | $(median "tiled_draw_limit/$order/$last/$canvas" | xargs printf '%.4g') ms | $r | ${target/#1.5/≤ 1.5} | $mark |")
        done
    done
done
$quick || for order in outline random; do
    for canvas in 1024x768 4096x3072; do
        name="redraw/$order/32767/$canvas"
        rows+=("| \`$name\` against \`draw_limit\` (lower bound) | $(median "$name" | xargs printf '%.4g') ms | $(median "draw_limit/$order/32767/$canvas" | xargs printf '%.4g') ms | $(ratio "$(median "$name")" "$(median "draw_limit/$order/32767/$canvas")") | - |  |")
    done
done
# Qt's painter doing the same drawing (the layer cleared once, not at each drawing: a lower
# bound on its time): the reason the layer has a rasteriser of its own.
$quick || for order in outline random; do
    name="redraw/$order/32767/4096x3072"
    rows+=("| \`$name\` against \`redraw_qpainter\` (Qt's painter, drawing only) | $(median "$name" | xargs printf '%.4g') ms | $(median "redraw_qpainter/$order/32767/4096x3072" | xargs printf '%.4g') ms | $(ratio "$(median "$name")" "$(median "redraw_qpainter/$order/32767/4096x3072")") | - |  |")
done
for cores in all 2; do
    file="$out/results.json"
    [ "$cores" = 2 ] && file="$out/results-2-cores.json"
    target=0.25
    [ "$cores" = 2 ] && target=1
    batched=$(median redraw/random/32767/4096x3072 "$file")
    single=$(median redraw_one_by_one/random/32767/4096x3072 "$file")
    r=$(ratio "$batched" "$single")
    rows+=("| \`redraw/random/32767/4096x3072\` on $cores cores against one by one | $(printf '%.4g' "$batched") ms | $(printf '%.4g' "$single") ms | $r | ≤ $target | $(verdict "$r" "$target") |")
done
for order in outline random; do
    row "composite/$order/32767/4096x3072" "$(median "composite/$order/32767/4096x3072" | xargs printf '%.4g')" \
        "$(median "composite_qpainter/$order/32767/4096x3072" | xargs printf '%.4g')" ms 1
done
for kind in new existing; do
    row "save/$kind/32767" "$(median "save/$kind/32767" | xargs printf '%.4g')" \
        "$(median "save_limit/$kind/32767" | xargs printf '%.4g')" ms 2
done
# Bitmaps against reading the file's bytes and writing a 32-bit picture once; PNG and JPEG, whose decoding is the work, against
# Qt's own reader as it comes.
# PNG, the format game art uses most, at least 1.3 times as fast as Qt's reader.
for kind in bmp24 bmp8 png png16 jpeg; do
    name="load/$kind/8000x6000"
    case $kind in
    bmp*) row "$name" "$(median "$name" | xargs printf '%.1f')" "$(median "load_limit/$kind/8000x6000" | xargs printf '%.1f')" ms 1.3 ;;
    png) row "$name" "$(median "$name" | xargs printf '%.1f')" "$(median "load_qt/$kind/8000x6000" | xargs printf '%.1f')" ms 0.77 ;;
    *) row "$name" "$(median "$name" | xargs printf '%.1f')" "$(median "load_qt/$kind/8000x6000" | xargs printf '%.1f')" ms 1.0 ;;
    esac
done
$quick || for kind in bmp24 bmp8; do
    rows+=("| \`load/$kind/8000x6000\` against Qt's reader | $(median "load/$kind/8000x6000" | xargs printf '%.1f') ms | $(median "load_qt/$kind/8000x6000" | xargs printf '%.1f') ms | $(ratio "$(median "load/$kind/8000x6000")" "$(median "load_qt/$kind/8000x6000")") | | |")
done
row reader/32767 "$(median reader/32767 | xargs printf '%.4g')" "$(median reader_limit/32767 | xargs printf '%.4g')" ms 2
for order in outline random; do
    figure=$(median "check/$order/32767")
    pairs=$(median "self_intersections_by_pairs/$order/32767")
    rows+=("| \`check/$order/32767\` against every pair | $(printf '%.4g' "$figure") ms | $(printf '%.4g' "$pairs") ms | $(ratio "$figure" "$pairs") | < 1000 ms | $(awk -v f="$figure" 'BEGIN { print (f < 1000 ? "met" : "NOT met") }') |")
    $quick || rows+=("| \`self_intersections/$order/32767\` | $(median "self_intersections/$order/32767" | xargs printf '%.4g') ms | $(printf '%.4g' "$pairs") ms | $(ratio "$(median "self_intersections/$order/32767")" "$pairs") | | |")
done
# Listing up to 100000 pairs in one sweep: all 81909 of six zigzags, and the first 100001 of a
# random outline's.
for outline in zigzags random; do
    figure=$(median "self_intersections_listed/$outline/32767")
    rows+=("| \`self_intersections_listed/$outline/32767\` (up to 100000 pairs) | $(printf '%.4g' "$figure") ms | | | < 1000 ms | $(awk -v f="$figure" 'BEGIN { print (f < 1000 ? "met" : "NOT met") }') |")
done
startup=$(jq -r .startup_ms "$out/startup.json")
row startup "$startup" "$(jq -r .startup_limit_ms "$out/startup.json")" ms 1.3
captioned=$(jq -r .startup_captioned_limit_ms "$out/startup.json")
$quick || rows+=("| \`startup\` against two windows with one caption | $startup ms | $captioned ms | $(ratio "$startup" "$captioned") | | |")
mem() { jq -r --arg name "$1" --arg field "$2" '.[$name][$field]' "$out/memory.json"; }
mib() { echo $(( ($1 + 512) / 1024 )); }
# 8000 x 6000: the peak above idle once the picture is loaded onto the canvas, and once the
# window is fitted to it, repainted and an outline drawn, against the picture's 32-bit size.
for kind in bmp24 bmp8 png png16 jpeg; do
    idle=$(mem "$kind" idle_kib)
    picture=$(mem "$kind" picture_kib)
    for stage in load shown; do
        above=$(( $(mem "$kind" "${stage}_kib") - idle ))
        r=$(ratio "$above" "$picture")
        what="loaded"
        [ "$stage" = shown ] && what="loaded and shown"
        rows+=("| \`memory/$kind/8000x6000\` (peak above idle, $what) | $(mib "$above") MiB | picture $(mib "$picture") MiB | $r | ≤ 1.15 | $(verdict "$r" 1.15) |")
    done
done
# At the limit of each decoder, and a bomb: the load's peak above idle against the budget.
for name in $(jq -r 'keys_unsorted[] | select(startswith("limit-") or startswith("bomb-"))' "$out/memory.json"); do
    above=$(( $(mem "$name" load_kib) - $(mem "$name" idle_kib) ))
    budget=$(mem "$name" budget_kib)
    r=$(ratio "$above" "$budget")
    outcome="picture $(mib "$(mem "$name" picture_kib)") MiB"
    [ "$(mem "$name" refused)" = true ] && outcome="refused"
    rows+=("| \`memory/$name\` (peak above idle of the load; $outcome) | $(mib "$above") MiB | budget $(mib "$budget") MiB | $r | ≤ 1.00 | $(verdict "$r" 1.00) |")
done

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
    echo "Machine: $(nproc) cores ($cpu); the rows that carry a target, of a quick run."
    exit 0
fi

# The plot: redraw time against vertex count on the large canvas.
for order in outline random; do
    for kind in redraw tiled_draw_limit draw_limit; do
        for last in 0 999 9999 32767; do
            echo "$((last + 1)) $(median "$kind/$order/$last/4096x3072")"
        done > "$out/plot-$kind-$order.dat"
    done
done
gnuplot <<PLOT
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

if [ "$docs" = --docs ]; then
    cp "$out/redraw.png" "$root/docs/redraw.png"
    sed -e "/^<!-- results -->/,/^<!-- end of results -->/{/^<!--/!d}" \
        -e "/^<!-- results -->/r $out/table.md" \
        -e "s/^Measured on a machine of .*/Measured on a machine of $cores cores ($cpu), $(date -u +%Y-%m-%d)./" \
        -i "$root/docs/performance.md"
    echo "Wrote docs/performance.md and docs/redraw.png"
fi

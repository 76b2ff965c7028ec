#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# bench/report.sh reports only what was measured: a row whose figure or baseline is missing
# prints "not run" (never a figure read as 0), and the report fails when such a row carries a
# target. Every row it reads is a benchmark that quorvane_bench has.
# Usage: bench_report_test.sh SOURCE_DIR QUORVANE_BENCH
set -euo pipefail
report="$1/bench/report.sh"
bench=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# Every name the report reads, in both modes, is one of the benchmarks.
if ! QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=$work "$bench" --benchmark_list_tests > "$work/listed" 2> "$work/err"; then
    cat "$work/err"
    echo "FAIL: $bench --benchmark_list_tests"
    exit 1
fi
sed 's|/real_time$||' "$work/listed" | sort -u > "$work/benchmarks"
passed=0 failed=0
for mode in --quick ""; do
    "$report" --benchmarks ${mode:+"$mode"} | sort -u > "$work/read"
    unknown=$(comm -23 "$work/read" "$work/benchmarks")
    if [ -z "$unknown" ]; then
        passed=$((passed + 1))
    else
        fail "report.sh ${mode:-(full)} reads rows no benchmark has: $unknown"
        failed=$((failed + 1))
    fi
done

# A results folder in which every row the report reads was measured: each figure 1 ms and each
# baseline 2 ms, with the counters, start-up and memory of a run that meets its targets.
complete() { # folder mode
    local folder=$1 mode=$2
    mkdir -p "$folder"
    "$report" --benchmarks ${mode:+"$mode"} | jq -R . | jq -s '{benchmarks: map(
        if startswith("zoom_step/") then
            {name: (. + "/real_time_median"), real_time: 1, time_unit: "ms", peak_above_start_MiB: 0.5, picture_MiB: 183}
        elif startswith("trace/16384x16384") then
            {name: (. + "/real_time_median"), real_time: 4000, time_unit: "ms", peak_MiB: 1100, budget_MiB: 1280}
        else
            {name: (. + "_median"), real_time: (if test("_limit/|_qt/|_qpainter/|_by_pairs/|one_by_one/|_opencv/") then 2 else 1 end), time_unit: "ms"}
        end)}' > "$folder/results.json"
    echo '{"benchmarks": [
        {"name": "redraw/random/32767/4096x3072_median", "real_time": 1, "time_unit": "ms"},
        {"name": "redraw_one_by_one/random/32767/4096x3072_median", "real_time": 2, "time_unit": "ms"}]}' \
        > "$folder/results-2-cores.json"
    echo '{"startup_ms": 50, "startup_limit_ms": 40, "startup_captioned_limit_ms": 45}' > "$folder/startup.json"
    jq -n '["bmp24", "bmp8", "png", "png16", "png_alpha", "jpeg", "jpeg_progressive", "gif"] as $kinds
        | {startup_ms: 50, first_frame_ms: ($kinds | map({(.): 300}) | add), decode_ms: ($kinds | map({(.): 250}) | add)}' \
        > "$folder/first_frame.json"
    printf '%s /pictures/%s\n' bmp24 bmp24 png16 png16 limit-gif limit-gif bomb-jpeg bomb-jpeg > "$folder/pictures.txt"
    jq -n '{bmp24: {idle_kib: 10000, load_kib: 197000, shown_kib: 200000, picture_kib: 187500, budget_kib: 1310720, refused: false},
            png16: {idle_kib: 10000, load_kib: 197000, shown_kib: 200000, picture_kib: 187500, budget_kib: 1310720, refused: false},
            "limit-gif": {idle_kib: 10000, load_kib: 1060000, shown_kib: 1060000, picture_kib: 1048576, budget_kib: 1310720, refused: false},
            "bomb-jpeg": {idle_kib: 10000, load_kib: 11000, shown_kib: 11000, picture_kib: 0, budget_kib: 1310720, refused: true}}
            | .bmp8 = .bmp24 | .png = .bmp24 | .jpeg = .bmp24' > "$folder/memory.json"
}
drop() { # file row: the row's entries leave the file
    jq --arg name "$2" '.benchmarks |= map(select(.name != $name + "_median" and .name != $name + "/real_time_median"))' \
        "$1" > "$1.new" && mv "$1.new" "$1"
}
set_json() { # file jq-filter
    jq "$2" "$1" > "$1.new" && mv "$1.new" "$1"
}

# case # mode # what is done to the complete folder # status # rows not run ("-": any number) #
# a line the report must print (a fixed string)
cases=(
    "complete, quick#--quick#:#0#0#| \`click/outline/32767/4096x3072\` | 1 ms | 2 ms | 0.50 | ≤ 1.3 | met |"
    "complete, full#--full#:#0#0#| \`redraw/outline/0/1024x768\` against \`tiled_draw_limit\` | 1 ms | 2 ms | 0.50 | - |  |"
    "a figure in microseconds#--quick#set_json results.json '(.benchmarks[] | select(.name == \"reader/32767_median\")) |= (.real_time = 3000 | .time_unit = \"us\")'#0#0#| \`reader/32767\` | 3 ms | 2 ms | 1.50 | ≤ 2 | met |"
    "a figure left out#--quick#drop results.json undo/outline/32767/4096x3072#1#1#| \`undo/outline/32767/4096x3072\` | not run | | | ≤ 1.3 | not run: no \`undo/outline/32767/4096x3072\` |"
    "a baseline left out#--quick#drop results.json load_qt/png16/8000x6000#1#1#| \`load/png16/8000x6000\` | not run | | | ≤ 1.0 | not run: no \`load_qt/png16/8000x6000\` |"
    "a figure that has no baseline left out#--quick#drop results.json self_intersections_listed/zigzags/32767#1#1#| \`self_intersections_listed/zigzags/32767\` (up to 100000 pairs) | not run | | | < 1000 ms | not run: no \`self_intersections_listed/zigzags/32767\` |"
    "a counter left out#--quick#set_json results.json '(.benchmarks[] | select(.name | startswith(\"zoom_step/outline/\"))) |= del(.picture_MiB)'#1#1#not run: no \`zoom_step/outline/32767/8000x6000/1_6-1_8\` picture_MiB"
    "two cores not had#--quick#echo '{\"not_run\": \"this run may use only CPU 4, not two\"}' > results-2-cores.json#1#1#| \`redraw/random/32767/4096x3072\` on 2 cores against one by one | not run | | | ≤ 1 | not run: this run may use only CPU 4, not two |"
    "no results.json at all#--quick#rm results.json#1#-#| \`save/new/32767\` | not run | | | ≤ 2 | not run: no \`save/new/32767\`, \`save_limit/new/32767\` |"
    "a start-up figure of null#--quick#echo '{\"startup_ms\": 50, \"startup_limit_ms\": null}' > startup.json#1#1#| \`startup\` | not run | | | ≤ 1.3 | not run: no startup_limit_ms in startup.json |"
    "the first frame#--quick#:#0#0#| \`first_frame/png/8000x6000\` against the decode alone and the empty start-up | 300.0 ms | 300.0 ms (250.0 + 50.0) | 1.00 | ≤ 1.15 | met |"
    "a first frame not seen#--quick#set_json first_frame.json 'del(.first_frame_ms.gif)'#1#1#| \`first_frame/gif/8000x6000\` against the decode alone and the empty start-up | not run | | | ≤ 1.15 | not run: no first_frame_ms.gif in first_frame.json |"
    "a picture whose probe gave nothing#--quick#set_json memory.json 'del(.\"limit-gif\")'#1#1#| \`memory/limit-gif\` (peak above idle of the load) | not run | | | ≤ 1.00 |"
    "a memory figure of null#--quick#set_json memory.json '.png16.load_kib = null'#1#1#| \`memory/png16/8000x6000\` (peak above idle, loaded) | not run |"
    "no pictures listed#--quick#rm pictures.txt#1#1#not run: no pictures.txt"
    "the trace at the picture limit#--quick#:#0#0#| \`trace/16384x16384\` (peak memory of the whole process) | 1100 MiB | budget 1280 MiB | 0.86 | ≤ 1.00 | met |"
    "the trace's peak left out#--quick#set_json results.json '(.benchmarks[] | select(.name | startswith(\"trace/16384x16384\"))) |= del(.peak_MiB)'#1#1#not run: no \`trace/16384x16384\` peak_MiB"
    "a row without a target left out#--full#drop results.json draw_limit/outline/32767/1024x768#0#1#| \`redraw/outline/32767/1024x768\` against \`draw_limit\` (lower bound) | not run | | | - | not run: no \`draw_limit/outline/32767/1024x768\` |"
)
n=0
for row in "${cases[@]}"; do
    IFS='#' read -r name mode change want_status want_unrun want_line <<<"$row"
    folder="$work/$((n += 1))"
    [ "$mode" = --full ] && mode=""
    complete "$folder" "$mode"
    (cd "$folder" && eval "$change")
    status=0
    "$report" "$folder" ${mode:+"$mode"} > "$folder/out" 2>&1 || status=$?
    before=$failures
    [ "$status" -eq "$want_status" ] || fail "$name: status $status, not $want_status"
    grep -qF -- "$want_line" "$folder/out" || fail "$name: no line with: $want_line"
    unrun=$(grep -c 'not run:' "$folder/out" || true)
    [ "$want_unrun" = - ] || [ "$unrun" -eq "$want_unrun" ] || fail "$name: $unrun rows not run, not $want_unrun"
    # A missing number must never come out as 0.
    if grep -E '\| 0 ms \|' "$folder/out"; then fail "$name: a figure of 0"; fi
    if [ "$failures" -eq "$before" ]; then
        passed=$((passed + 1))
    else
        failed=$((failed + 1))
        echo "--- the report of \"$name\":"
        cat "$folder/out"
    fi
done

echo "$passed passed, $failed failed"
[ "$failures" -eq 0 ]

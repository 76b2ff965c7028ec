#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# quorvane-outline against what a hostile user hands it: outputs and inputs that are no regular
# file, standard output that cannot be written, and names that are no UTF-8. The device nodes
# are made in a folder of the test's own, never the system's.
set -uo pipefail
tool=$(realpath "${1:?quorvane-outline}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
skip() { echo "SKIP: $*"; }

le16() { printf "$(printf '\\x%02x\\x%02x' $(($1 & 255)) $(($1 >> 8 & 255)))"; }
le32() { printf "$(printf '\\x%02x\\x%02x\\x%02x\\x%02x' $(($1 & 255)) $(($1 >> 8 & 255)) $(($1 >> 16 & 255)) $(($1 >> 24 & 255)))"; }
# The header of a 24-bit Windows bitmap of the given size, whose rows follow it bottom up.
bitmap_header() {
    local width=$1 height=$2 size=$(((($1 * 3 + 3) / 4 * 4) * $2))
    printf 'BM'; le32 $((54 + size)); le32 0; le32 54
    le32 40; le32 "$width"; le32 "$height"; le16 1; le16 24; le32 0; le32 "$size"; le32 2835; le32 2835; le32 0; le32 0
}
# A white one.
bitmap() {
    { bitmap_header "$1" "$2"; head -c $(((($1 * 3 + 3) / 4 * 4) * $2)) /dev/zero | tr '\0' '\377'; } >"$3"
}

printf ' 2 \r\n 10 \r\n 10 \r\n 30 \r\n 10 \r\n 20 \r\n 30 \r\n' >outline.txt
bitmap 40 40 picture.bmp
# Runs the tool with a time limit: a refusal must come at once, not after waiting on a pipe.
run() { timeout 20 "$tool" "$@"; }

# --- Outputs of render that are no regular file are refused and stay as they were.
root=false
[ "$(id -u)" -eq 0 ] && root=true
make_output() { # kind name
    case $1 in
    "character device") mknod "$2" c 1 3 ;;
    "named pipe") mkfifo "$2" ;;
    folder) mkdir "$2" ;;
    "link to a named pipe") mkfifo "$2.fifo" && ln -s "$2.fifo" "$2" ;;
    "link to a folder") mkdir "$2.folder" && ln -s "$2.folder" "$2" ;;
    esac
}
kind_of() { stat -c %F "$1"; }
for kind in "character device" "named pipe" folder "link to a named pipe" "link to a folder"; do
    if [ "$kind" = "character device" ] && ! $root; then
        skip "render into a $kind: mknod needs root"
        continue
    fi
    name="out-${kind// /-}"
    make_output "$kind" "$name" || { fail "could not make a $kind"; continue; }
    before=$(kind_of "$name")
    status=0
    run render outline.txt picture.bmp "$name" >out 2>err || status=$?
    [ "$status" -eq 2 ] || fail "render into a $kind: exit status $status"
    grep -q "cannot write $name: not a regular file" err || fail "render into a $kind: said '$(cat err)'"
    [ "$(kind_of "$name")" = "$before" ] || fail "render into a $kind: it became a $(kind_of "$name")"
    [ ! -s out ] || fail "render into a $kind: wrote to standard output"
done

# A regular file is replaced with its mode kept; a link to one stays a link.
bitmap 8 8 old.png
chmod 640 old.png
ln -s old.png link.png
for name in old.png link.png; do
    status=0
    run render outline.txt picture.bmp "$name" 2>err || status=$?
    [ "$status" -eq 0 ] || fail "render into $name: exit status $status: $(cat err)"
done
[ "$(head -c 4 old.png | od -An -tx1 | tr -d ' ')" = 89504e47 ] || fail "old.png holds no PNG"
[ "$(stat -c %a old.png)" = 640 ] || fail "old.png lost its mode: $(stat -c %a old.png)"
[ -L link.png ] || fail "link.png is no link any more"
# "-" is standard output, with the same bytes as the file.
run render outline.txt picture.bmp - >stdout.png 2>err || fail "render to -: $(cat err)"
cmp -s stdout.png old.png || fail "render to - wrote other bytes than into a file"
[ ! -e ./- ] || fail "render to - made a file named -"

# --- Inputs that are no regular file are refused at once.
mkfifo in.fifo
mkdir in.folder
inputs=(in.fifo in.folder)
if $root; then
    mknod in.device c 1 5 # a node of the zero device, in our own folder
    inputs+=(in.device)
else
    skip "inputs from a device node: mknod needs root"
fi
for input in "${inputs[@]}"; do
    for arguments in "check $input" "check outline.txt --image $input" "render $input picture.bmp out.png" \
        "render outline.txt $input out.png" "export $input --to json" "export outline.txt --to svg --image $input"; do
        read -ra argv <<<"$arguments"
        status=0
        run "${argv[@]}" >out 2>err </dev/null || status=$?
        [ "$status" -eq 2 ] || fail "$arguments: exit status $status"
        grep -q "cannot read $input: " err || fail "$arguments: said '$(cat err)'"
        [ ! -s out ] || fail "$arguments: printed something"
    done
done
[ ! -e out.png ] || fail "a refused input left out.png behind"

# --- Standard output that cannot be written is an error for every command.
commands=("check outline.txt" "check outline.txt --json" "check outline.txt --image picture.bmp"
    "export outline.txt --to json" "export outline.txt --to svg" "render outline.txt picture.bmp -"
    "--help" "--version")
for arguments in "${commands[@]}"; do
    read -ra argv <<<"$arguments"
    for target in full closed; do
        status=0
        if [ $target = closed ]; then
            run "${argv[@]}" >&- 2>err || status=$?
        else
            run "${argv[@]}" >/dev/full 2>err || status=$?
        fi
        [ "$status" -eq 2 ] || fail "$arguments into a $target standard output: exit status $status"
        grep -q "cannot write the standard output: " err || fail "$arguments into a $target standard output: said '$(cat err)'"
    done
    # And into a pipe, as a script takes it.
    run "${argv[@]}" 2>err | cat >/dev/null
    [ "${PIPESTATUS[0]}" -eq 0 ] || fail "$arguments into a pipe: exit status ${PIPESTATUS[0]}: $(cat err)"
done
[ "$(stat -c %F /dev/full)" = "character special file" ] || fail "/dev/full is no device any more"

# --- A reader that stops early (head) makes the next write fail: that is a failed write like
# any other, status 2, and never the tool killed by SIGPIPE. Every output here is far larger
# than a pipe's buffer, so the tool is still writing when the reader goes.
awk 'BEGIN { printf " 32767 \r\n"; for (k = 0; k < 32768; k++) printf " %d \r\n %d \r\n", k, 100 + k % 2 * 100 }' >zigzag.txt
{ bitmap_header 200 200; head -c 120000 /dev/urandom; } >noise.bmp
# A comb of 4000 teeth, one pixel wide, on a spine along the bottom row; the top-left pixel
# is the background.
{
    bitmap_header 8000 4
    head -c 24000 /dev/zero
    for row in 1 2 3; do printf '\377\377\377\000\000\000%.0s' $(seq 4000); done
} >comb.bmp
many_checks="check$(printf ' outline.txt%.0s' $(seq 2000))"
for arguments in "export zigzag.txt --to json" "render zigzag.txt noise.bmp -" \
    "$many_checks" "simplify zigzag.txt -" "trace comb.bmp - --tolerance 0"; do
    read -ra argv <<<"$arguments"
    run "${argv[@]}" 2>err | head -c 10 >/dev/null
    status=${PIPESTATUS[0]}
    [ "$status" -eq 2 ] || fail "${arguments:0:40} into a pipe closed early: exit status $status"
    grep -q "cannot write the standard output: " err || fail "${arguments:0:40} into a pipe closed early: said '$(cat err)'"
done

# --- Names that are no UTF-8 are names like any other.
cp outline.txt $'outline-\xff.txt'
cp picture.bmp $'picture-\xe9.bmp'
run check $'outline-\xff.txt' --image $'picture-\xe9.bmp' >out 2>err || fail "check of a name in bytes: $(cat err)"
grep -qx 'no problems found' out || fail "check of a name in bytes printed '$(cat out)'"
run render $'outline-\xff.txt' $'picture-\xe9.bmp' $'review-\xfe.png' 2>err || fail "render to a name in bytes: $(cat err)"
cmp -s $'review-\xfe.png' old.png || fail "render to a name in bytes: not the PNG"
[ "$(find . -maxdepth 1 -name 'review*' | wc -l)" -eq 1 ] || fail "render to a name in bytes made another file"

[ "$failures" -eq 0 ] || exit 1
echo "ok: quorvane-outline's files"

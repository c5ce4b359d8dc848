#!/usr/bin/env bash
# The real program on a desktop scaled 2x. Under a private X server (Xvfb) and a private JACK
# server (dummy driver) with the counting MIDI peer as the dump, the program runs twice on the
# dump's port: at 96 dpi, then with the X resource "Xft.dpi: 192", which Qt's xcb platform
# reads as a scale of 2. At 2x the window must have twice the device pixels each way; a press
# at a logical position of the board must send that position's bend and loudness, as at
# 96 dpi, also where the pointer is half a logical pixel further (the position is floored,
# not rounded); and Save Image must write the board at twice the width and height, the lanes
# at 96 dpi with each pixel doubled.
# Usage: high_dpi.sh PROGRAM
set -euo pipefail
# shellcheck source-path=SCRIPTDIR
source "$(dirname "$0")/lib.sh"

[[ $# -eq 1 ]] || fail "usage: $0 PROGRAM"
program="$1"
[[ -x "$program" ]] || fail "no program at $program"
e2e_setup Xvfb:xvfb xdotool:xdotool xrdb:x11-xserver-utils jackd:jackd2 \
    jack_lsp:jackd2 od:coreutils python3:python3

# No reset when the last client leaves: the X resource set between the runs stays.
start_xvfb "$work" 2560x1600x24 -noreset || fail "no X server"
start_jack_server
start_dump

# The board's top-left corner in the client area and its size, in logical pixels.
board_left=2 board_top=34 board_width=992 board_height=398
# Logical board positions "x:y" to press at: near both ends, odd and even, high and low.
# Not the last column or row: Qt 6.4 hands a press to the widget under its position rounded,
# so the right or bottom half of the board's last logical pixel goes to the widget beyond.
positions=(1:1 2:396 101:200 333:17 496:150 517:396 990:388 989:0)

# True once the message $2 (upper-case hex) arrived after dump line $1.
arrived() { messages_after "$1" | grep -qx "$2"; }

# Presses and releases button 1 at client position $1,$2 (device pixels) and leaves the
# bend and the loudness that the press sent in $sent, as "E0 LL MM/B0 0B VV".
press_at() {
    local start
    start="$(dump_lines)"
    xdotool mousemove --window "$window" "$1" "$2" mousedown 1
    wait_for 10 arrived "$start" "90 48 7F" ||
        fail "no note-on for a press at $1,$2: $(messages_after "$start" | tr '\n' ',')"
    xdotool mouseup 1
    wait_for 10 arrived "$start" "80 48 00" ||
        fail "no note-off for a press at $1,$2: $(messages_after "$start" | tr '\n' ',')"
    local played
    played="$(messages_after "$start" | tr '\n' ',')"
    [[ $played =~ ^(E0\ [0-7][0-9A-F]\ [0-7][0-9A-F]),(B0\ 0B\ [0-7][0-9A-F]),90\ 48\ 7F,80\ 48\ 00,$ ]] ||
        fail "a press at $1,$2 sent: $played"
    sent="${BASH_REMATCH[1]}/${BASH_REMATCH[2]}"
}

# Save Image (logical 880,18 in the client area) at the scale $1, then the confirmation
# closed with Return. Leaves the file's name in $saved and its size in $saved_size.
save_image() {
    local scale="$1" i
    visible_windows() { xdotool search --onlyvisible --name '^Aerolyre$' | wc -l; }
    xdotool mousemove --window "$window" $((880 * scale)) $((18 * scale)) click 1
    wait_for 10 bash -c "[[ \$(xdotool search --onlyvisible --name '^Aerolyre\$' | wc -l) -gt 1 ]]" ||
        fail "no confirmation box appeared after Save Image at ${scale}x"
    shopt -s nullglob
    local files=(Aerolyre_????????_??????.bmp)
    shopt -u nullglob
    [[ ${#files[@]} -eq 1 ]] || fail "expected one saved image at ${scale}x: ${files[*]:-none}"
    saved="$PWD/${files[0]}"
    local width height
    read -r width height < <(od -An -t d4 -j 18 -N 8 "$saved")
    saved_size="${width}x${height#-}"
    for ((i = 0; i < 25 && $(visible_windows) > 1; i++)); do
        xdotool key Return
        sleep 0.2
    done
    [[ $(visible_windows) -eq 1 ]] || fail "the confirmation did not close at ${scale}x"
}

# Runs the program at the scale $1 (1 or 2) in its own directory: Save Image, then a press at
# each position; at 2x a second press half a logical pixel right of and below each. Prints
# one line per press: "x:y OFFSET BEND/LOUDNESS".
run_at_scale() {
    local scale="$1" before
    mkdir "$work/scale$scale"
    cd "$work/scale$scale"
    before="$(dump_lines)"
    program_size="$((994 * scale))x$((452 * scale))" \
        start_program "$program" --port "${dump_port%%:*}" ||
        fail "the program did not start at ${scale}x"
    # The settings sequence at start (6 messages) comes before anything is played.
    wait_for 10 bash -c "[[ \$(sed -n '\$=' '$work/dump.txt') -ge $((before + 6)) ]]" ||
        fail "the settings sequence did not arrive at ${scale}x: $(messages_after "$before")"
    save_image "$scale"
    echo "$saved $saved_size" >"$work/saved$scale"
    local position x y offsets offset
    offsets=(0)
    [[ $scale -eq 2 ]] && offsets=(0 1)
    : >"$work/played$scale"
    for position in "${positions[@]}"; do
        x="${position%:*}" y="${position#*:}"
        for offset in "${offsets[@]}"; do
            press_at $(((board_left + x) * scale + offset)) $(((board_top + y) * scale + offset))
            echo "$position $offset $sent" >>"$work/played$scale"
        done
    done
    end_process "$program_pid" TERM
    program_pid=""
    # The output's reset on shutdown ends with all-sound-off on channel 16.
    wait_for 10 arrived "$before" "BF 78 00" ||
        fail "no reset after the program ended at ${scale}x"
    cd "$work"
}

run_at_scale 1
read -r saved1 size1 <"$work/saved1"
[[ $size1 == "${board_width}x${board_height}" ]] || fail "Save Image at 96 dpi is $size1"

# Qt's xcb platform takes the desktop's scale from the X resource Xft.dpi: 192 is 2x.
xrdb -nocpp -merge <<<"Xft.dpi: 192" || fail "xrdb could not set Xft.dpi"
run_at_scale 2
read -r saved2 size2 <"$work/saved2"
[[ $size2 == "$((board_width * 2))x$((board_height * 2))" ]] ||
    fail "Save Image at 2x is $size2, not twice ${board_width}x${board_height}"

# Each press at 2x sent what the press at the same logical position sent at 96 dpi.
while read -r position offset sent; do
    expected="$(sed -n "s|^$position 0 ||p" "$work/played1")"
    [[ -n $expected ]] || fail "no press at $position at 96 dpi"
    [[ $sent == "$expected" ]] ||
        fail "at 2x a press at logical $position (+$offset/2) sent $sent, at 96 dpi $expected"
done <"$work/played2"
# The positions are far enough apart that a wrong scale could not pass for the right one.
[[ $(cut -d' ' -f3- "$work/played1" | sort -u | wc -l) -eq ${#positions[@]} ]] ||
    fail "the positions did not all send different bends: $(cat "$work/played1")"

# The image at 2x is the one at 96 dpi with every pixel doubled: the lanes lie where the
# logical pixels are, sharp.
python3 - "$saved1" "$saved2" <<'EOF' || fail "the image at 2x is not the one at 96 dpi doubled"
import struct
import sys


def pixels(name):
    data = open(name, "rb").read()
    offset, = struct.unpack_from("<I", data, 10)
    width, height, _, bits = struct.unpack_from("<iiHH", data, 18)
    step = bits // 8
    stride = (width * step + 3) // 4 * 4
    rows = []
    for row in range(abs(height)):
        start = offset + row * stride
        rows.append([data[start + x * step:start + x * step + 3] for x in range(width)])
    if height > 0:
        rows.reverse()
    return rows


one, two = pixels(sys.argv[1]), pixels(sys.argv[2])
wrong = sum(two[y][x] != one[y // 2][x // 2] for y in range(len(two)) for x in range(len(two[0])))
if wrong:
    print(f"{wrong} pixels differ", file=sys.stderr)
    sys.exit(1)
EOF

echo "at 2x: window $((994 * 2))x$((452 * 2)), Save Image $size2, and each press sent the"
echo "bend and loudness of its logical position as at 96 dpi:"
paste -d' ' "$work/played1" <(sed -n 's|^[0-9:]* 0 ||p' "$work/played2")

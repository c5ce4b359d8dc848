#!/usr/bin/env bash
# Settings that last, end to end: the real program under a private X server (Xvfb) and a
# private JACK server with the counting MIDI peer as the dump, its settings file in the scratch.
#  1. a first start sends the settings sequence as ever, and writes no file;
#  2. a voice typed in the Voice box and the dump's port chosen in the list come back at the
#     next start, in its first settings;
#  3. a port that has gone: the built-in synth plays, stderr says so once, and the file keeps
#     the port while the voice changes;
#     a MIDI source that has gone: a box says so at start, the file keeps the source while the
#     voice changes, and SIGTERM while the box is up ends the program;
#  4. --preset FILE: its settings row and port in one settings sequence, and the file untouched;
#  5. --no-settings: the settings sequence as ever, the file neither read nor written;
#  6. files that do not read, as a table: unknown keys, bad values and binary junk are said by
#     line and the rest is used; a 10 MB file, a folder, a pipe are one line each and the
#     defaults; the first write keeps what did not read as aerolyre.conf.broken; a file that
#     cannot be read for permission is said as such (run as nobody: root reads anything).
# Usage: settings.sh PROGRAM
set -euo pipefail
# shellcheck source-path=SCRIPTDIR
source "$(dirname "$0")/lib.sh"

[[ $# -eq 1 ]] || fail "usage: $0 PROGRAM"
program="$1"
[[ -x "$program" ]] || fail "no program at $program"
e2e_setup Xvfb:xvfb xdotool:xdotool jackd:jackd2 jack_lsp:jackd2

start_xvfb "$work" 1280x800x24 || fail "no X server"
start_jack_server
start_dump

received() { messages_after "$1" | tr '\n' ','; }
# Waits until the dump has $2 messages after line $1.
wait_for_messages() {
    wait_for 10 bash -c "[[ \$(sed -n '\$=' '$work/dump.txt') -ge $(($1 + $2)) ]]"
}
# The settings sequence on channel 1 with the voice whose program is $1 (hex).
settings_with_program() { echo "B0 7B 00,C0 $1,B0 65 00,B0 64 00,B0 06 12,E0 00 40,"; }
# Types $1 over what the Voice box (131,7 41x21) holds; the dump, when it is the port, hears
# the settings with it.
type_voice() {
    xdotool mousemove --window "$window" 140 17 click 1
    sleep 0.2
    xdotool key ctrl+a
    xdotool type --delay 50 "$1"
}
# Waits until the settings file holds the line $1.
wait_for_setting() {
    wait_for 10 grep -qxF -- "$1" "$settings_file" ||
        fail "the settings file does not hold $1: $(cat "$settings_file" 2>&1)"
}
# How often the program's output holds $1.
said() { grep -cF -- "$1" "$work/program.log" || true; }

echo "1. a first start"
start_program "$program" --port "${dump_port%%:*}" || fail "the program did not start"
wait_for_messages 0 6 || fail "no settings at start: $(received 0)"
sleep 0.5
[[ "$(received 0)" == "$settings_sequence" ]] ||
    fail "a first start sent $(received 0), not $settings_sequence"
end_program_normally
[[ ! -e $XDG_CONFIG_HOME ]] ||
    fail "a first start that changed nothing wrote $(find "$XDG_CONFIG_HOME")"

echo "2. the voice typed and the port chosen come back"
start="$(dump_lines)"
start_program "$program" || fail "the program did not start"
# The dump's port, the item below "Default Midi Port" in the list (598,8 164x18).
xdotool mousemove --window "$window" 680 17 click 1
sleep 0.5
xdotool key Down Return
wait_for_messages "$start" 6 || fail "choosing the dump's port sent $(received "$start")"
type_voice 41
wait_for 10 bash -c "tail -n 6 '$work/dump.txt' | grep -qi ' c0 28'" ||
    fail "the voice typed did not reach the dump: $(received "$start")"
wait_for_setting "voice=41"
wait_for_setting "port=$dump_port"
end_program_normally
start="$(dump_lines)"
start_program "$program" || fail "the program did not start again"
wait_for_messages "$start" 6 || fail "no settings at the next start: $(received "$start")"
sleep 0.5
[[ "$(received "$start")" == "$(settings_with_program 28)" ]] ||
    fail "the next start sent $(received "$start"), not the voice and port kept"
end_program_normally

echo "3. a port that has gone"
sed -i 's/^port=.*/port=aerolyre-gone-port/' "$settings_file"
start="$(dump_lines)"
start_program "$program" || fail "the program did not start"
wait_for 10 grep -qF "aerolyre-gone-port is not there: playing the built-in synth" \
    "$work/program.log" || fail "the port gone is not said: $(cat "$work/program.log")"
type_voice 42
wait_for_setting "voice=42"
wait_for_setting "port=aerolyre-gone-port"
[[ $(said "is not there") -eq 1 ]] || fail "the port gone is said more than once:
$(cat "$work/program.log")"
[[ -z "$(received "$start")" ]] || fail "the dump heard $(received "$start") from the synth's run"
end_program_normally

# The program's visible windows as "ID WIDTHxHEIGHT" lines.
shown() {
    local id
    for id in $(xdotool search --onlyvisible --name '^Aerolyre$' 2>/dev/null); do
        echo "$id $(xdotool getwindowgeometry "$id" | sed -n 's/.*Geometry: //p')"
    done
}
main_shown() { shown | grep -q ' 994x452$'; }
# Starts the program, and waits for a box that comes before its window.
start_program_at_box() {
    "${program_env[@]}" "$@" >"$work/program.log" 2>&1 &
    program_pid=$!
    wait_for 60 bash -c "xdotool search --onlyvisible --name '^Aerolyre\$' | grep -q ." &&
        ! main_shown
}

echo "3. a MIDI source that has gone"
printf 'midi-in=aerolyre-gone-keyboard\n' >>"$settings_file"
start_program_at_box "$program" ||
    fail "no box before the window: $(shown) $(cat "$work/program.log")"
xdotool key Return
wait_for 10 main_shown || fail "the window did not come after the box: $(shown)"
window="$(shown | awk '$2 == "994x452" { print $1; exit }')"
type_voice 44
wait_for_setting "voice=44"
wait_for_setting "midi-in=aerolyre-gone-keyboard"
end_program_normally
# SIGTERM while that box waits for the player ends the program as ever.
start_program_at_box "$program" ||
    fail "no box before the window: $(shown) $(cat "$work/program.log")"
end_program_normally
sed -i '/^midi-in=/d' "$settings_file"

echo "4. a preset's file"
printf 'port=%s\nvoice=41\nrange=24\nchannel=3\n' "$dump_port" >"$work/preset.conf"
before="$(cat "$settings_file")"
start="$(dump_lines)"
start_program "$program" --preset "$work/preset.conf" || fail "the program did not start"
wait_for_messages "$start" 6 || fail "no settings with the preset: $(received "$start")"
sleep 0.5
expected="B2 7B 00,C2 28,B2 65 00,B2 64 00,B2 06 0C,E2 00 40,"
[[ "$(received "$start")" == "$expected" ]] ||
    fail "the preset sent $(received "$start"), not once $expected"
end_program_normally
[[ "$(cat "$settings_file")" == "$before" ]] || fail "--preset went into the settings file"

echo "5. --no-settings"
printf 'bogus=1\nport=%s\nvoice=100\n' "$dump_port" >"$settings_file"
before="$(cat "$settings_file")"
start="$(dump_lines)"
start_program "$program" --no-settings --port "${dump_port%%:*}" ||
    fail "the program did not start"
wait_for_messages "$start" 6 || fail "no settings with --no-settings: $(received "$start")"
sleep 0.5
[[ "$(received "$start")" == "$settings_sequence" ]] ||
    fail "--no-settings sent $(received "$start"), not $settings_sequence"
type_voice 43
sleep 1
end_program_normally
[[ "$(cat "$settings_file")" == "$before" ]] || fail "--no-settings wrote the settings file"
[[ $(said bogus) -eq 0 ]] || fail "--no-settings read the file: $(cat "$work/program.log")"

echo "6. files that do not read"
junk_file() {
    printf 'port=%s\nbogus=1\nvoice=41\nsnap=101\n\x89PNG\r\n\x1a\n\x00\x01\x02\xff\nrange=37\n' \
        "$dump_port"
}
# Each case: its name; the command that makes the file; what the output must say, each part
# separated by "|"; whether the dump hears the rest (voice 41 on its port); whether the first
# write keeps the original as aerolyre.conf.broken (else the file is left alone).
while IFS=';' read -r name make says rest kept; do
    rm -rf "$XDG_CONFIG_HOME"
    mkdir -p "$(dirname "$settings_file")"
    eval "$make"
    [[ -d $settings_file || -p $settings_file ]] || cp "$settings_file" "$work/original"
    start="$(dump_lines)"
    start_program "$program" || fail "$name: the program did not start"
    IFS='|' read -ra parts <<<"$says"
    for part in "${parts[@]}"; do
        [[ $(said "$settings_file$part") -eq 1 ]] ||
            fail "$name: the output does not say $settings_file$part once:
$(cat "$work/program.log")"
    done
    if [[ $rest == yes ]]; then
        wait_for_messages "$start" 6 || fail "$name: the rest was not used: $(received "$start")"
        [[ "$(received "$start")" == "$(settings_with_program 28)" ]] ||
            fail "$name: the rest gave $(received "$start")"
    else
        [[ $(said "playing with the defaults") -eq 1 ]] ||
            fail "$name: the defaults are not said: $(cat "$work/program.log")"
    fi
    type_voice 44
    if [[ $kept == yes ]]; then
        wait_for_setting "voice=44"
        cmp -s "$work/original" "$settings_file.broken" ||
            fail "$name: the original is not kept as $settings_file.broken"
    else
        sleep 1
        [[ ! -e $settings_file.broken ]] || fail "$name: something was kept as broken"
        [[ -d $settings_file || -p $settings_file ]] || fail "$name: the file was written over"
    fi
    end_program_normally
    [[ $rest == yes ]] && used="the rest used" || used="the defaults"
    [[ $kept == yes ]] && left="the original kept" || left="the file left alone"
    echo "$name: said, $used, $left"
done <<EOF
unknown key, bad values, junk;junk_file >"\$settings_file";:2: unknown setting "bogus"|:4: snap takes a whole number from 0 to 100, not "101"|:5: bytes that are no text|:8: range takes an even whole number from 6 to 72, not "37";yes;yes
a 10 MB file;head -c 10000000 /dev/zero >"\$settings_file";: larger than 1 MiB: not read;no;yes
a folder;mkdir "\$settings_file";: Is a directory: neither read nor written;no;no
a pipe;mkfifo "\$settings_file";: not a regular file: neither read nor written;no;no
EOF

# No read permission: root reads any file, so as root the program runs as nobody, on the
# command line alone (--list-ports reads the settings first).
rm -rf "$XDG_CONFIG_HOME"
mkdir -p "$(dirname "$settings_file")"
printf 'voice=41\n' >"$settings_file"
chmod 000 "$settings_file"
as_user=()
if [[ $(id -u) -eq 0 ]]; then
    chmod 755 "$work" "$XDG_CONFIG_HOME" "$(dirname "$settings_file")"
    as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
fi
run_alone "${as_user[@]}" "$program" --list-ports
[[ $status -eq 0 ]] || fail "--list-ports ended with status $status: $err"
grep -qxF "aerolyre: $settings_file: Permission denied: neither read nor written; playing with the defaults" \
    <<<"$err" || fail "no read permission is not said: $err"
echo "no read permission: said once${as_user:+, as nobody}"
echo "settings: kept, come back, and files that do not read said by line"

# shellcheck shell=bash
# What the end-to-end scripts share (sourced, not run): on top of scripts/lib.sh (the scratch
# directory, Xvfb, a private JACK server and ending all of it on exit), the counting MIDI peer
# (tests/support/CountingMidiPeer.cpp) as the dump, the dump's messages as hex lines and the
# real program under Xvfb; a dump that lost an event fails the script.
# A script calls e2e_setup first, then start_xvfb, start_jack_server, start_dump and
# start_program. The scratch directory is $work.
# The peer is $AEROLYRE_MIDI_PEER (ctest sets it), else aerolyre_midi_peer in the build tree
# of $program (BUILD/src/aerolyre -> BUILD/tests/support/aerolyre_midi_peer); the MIDI source
# (start_source) likewise $AEROLYRE_MIDI_SOURCE, else aerolyre_midi_source beside the peer.
# shellcheck source-path=SCRIPTDIR
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/lib.sh"

# The dump's port, as the program lists it (within its 31 characters). The client's name is
# the script's own: libjack makes a new client's first socket under its name alone, for every
# server on the machine, so two runs side by side must not open clients of one name.
dump_port="aerolyre-e2e-dump-$$:input"
# What the program sends on channel 1 when a device is chosen: all-notes-off, voice 80, the
# bend range (RPN 0/0, 18 semitones) and a centred bend.
# shellcheck disable=SC2034  # for the scripts that source this file
settings_sequence="B0 7B 00,C0 4F,B0 65 00,B0 64 00,B0 06 12,E0 00 40,"
# The service's reset when the output closes: all-notes-off and all-sound-off on every channel.
reset_sequence=""
for channel in 0 1 2 3 4 5 6 7 8 9 A B C D E F; do
    reset_sequence+="B$channel 7B 00,B$channel 78 00,"
done
unset channel

# Checks the tools, given as COMMAND:DEBIAN_PACKAGE, makes the scratch directory $work and
# ends everything started here when the script exits: the program, then the dump (which fails
# the script when it lost an event), then the servers. The program runs as program_env says:
# nothing reaches the dump unless its port is chosen. Its settings file is $settings_file,
# inside the scratch (XDG_CONFIG_HOME, which start_scratch sets), and not there at first.
e2e_setup() {
    need_tools "$@"
    start_scratch e2e
    work="$scratch"
    # shellcheck disable=SC2034  # for the scripts that source this file
    settings_file="$XDG_CONFIG_HOME/aerolyre/aerolyre.conf"
    dump_pid="" program_pid="" window="" source_pid=""
    at_exit end_e2e
    without_audio_devices
}

end_e2e() {
    end_process "$program_pid" TERM
    program_pid=""
    stop_source
    stop_dump
}

# Ends the dump: it leaves the server cleanly on SIGINT (a killed client would hold a
# synchronous server up) and writes what it still holds. Returns 1, saying why on stderr,
# when it lost an event or could not write one.
stop_dump() {
    local status=0
    [[ -n "$dump_pid" ]] || return 0
    kill -INT "$dump_pid" 2>/dev/null || true
    wait_for 10 bash -c "! kill -0 $dump_pid" || kill -KILL "$dump_pid" 2>/dev/null || true
    wait "$dump_pid" 2>/dev/null || status=$?
    dump_pid=""
    if [[ $status -eq 1 ]]; then
        echo "FAIL: the MIDI peer did not keep every event: $(cat "$work/dump.err")" >&2
        return 1
    fi
}

# A private JACK server for the dump. Synchronous: a cycle waits for every client, so a peer
# that is late (no real-time scheduling here) still gets every message instead of skipping a
# cycle. jack_scheduling: --realtime for a script that compares time stamps with frames;
# jack_sync: "" for the server's default, asynchronous mode; jack_period: frames.
start_jack_server() {
    # shellcheck disable=SC2086  # jack_sync is one option or none
    start_jack "$work" "${jack_period:-128}" "${jack_scheduling:---no-realtime}" \
        ${jack_sync---sync} --timeout 2000 ||
        fail "no JACK server came up: $(cat "$work/jackd.log")"
}

# The peer: one MIDI input port whose every message is written, as it arrives, to
# $work/dump.txt as a line "FRAME: hex bytes", FRAME counted from the dump's start. What it
# could not keep, the cycles it missed and the xruns it saw go to $work/dump.err.
start_dump() {
    local peer="${AEROLYRE_MIDI_PEER:-$(dirname "$program")/../tests/support/aerolyre_midi_peer}"
    [[ -x "$peer" ]] || fail "no MIDI peer at $peer (build it, or set AEROLYRE_MIDI_PEER)"
    "$peer" "${dump_port%%:*}" >"$work/dump.txt" 2>"$work/dump.err" &
    dump_pid=$!
    wait_for 10 bash -c "jack_lsp | grep -qx '$dump_port'" ||
        fail "the MIDI peer's port did not appear: $(cat "$work/dump.err")"
}

# The MIDI source (tests/support/MidiSource.cpp) as client $1: one MIDI output port "$1:output"
# that plays each line given to play_source as one JACK event of exactly its bytes ("[+MS] hex
# bytes": MS milliseconds after the line before, else at once). It writes "sent N" to
# $work/source.out once the N events given so far have gone out, and what went wrong to
# $work/source.err. Sets source_port.
start_source() {
    local source="${AEROLYRE_MIDI_SOURCE:-$(dirname "$program")/../tests/support/aerolyre_midi_source}"
    [[ -x "$source" ]] || fail "no MIDI source at $source (build it, or set AEROLYRE_MIDI_SOURCE)"
    source_port="$1:output"
    rm -f "$work/source.in"
    mkfifo "$work/source.in"
    "$source" "$1" <"$work/source.in" >"$work/source.out" 2>"$work/source.err" &
    source_pid=$!
    # Held open for writing until the source ends: its input does not end between lines.
    exec {source_fd}>"$work/source.in"
    wait_for 10 bash -c "jack_lsp | grep -qxF '$source_port'" ||
        fail "the MIDI source's port did not appear: $(cat "$work/source.err")"
}

# Plays each argument as one event of the source (see start_source) and waits until all have
# gone out.
play_source() {
    local given
    printf '%s\n' "$@" >&"$source_fd"
    source_played=$((${source_played:-0} + $#))
    given="$source_played"
    wait_for 10 bash -c "grep -qx 'sent $given' '$work/source.out'" ||
        fail "the MIDI source did not play: $(cat "$work/source.err")"
}

# Ends the source (SIGINT: it leaves the server cleanly); its port goes away.
stop_source() {
    [[ -n "$source_pid" ]] || return 0
    exec {source_fd}>&-
    kill -INT "$source_pid" 2>/dev/null || true
    wait_for 10 bash -c "! kill -0 $source_pid" || kill -KILL "$source_pid" 2>/dev/null || true
    wait "$source_pid" 2>/dev/null || true
    source_pid="" source_played=0
}

# The number of lines the dump has written.
dump_lines() { sed -n '$=' "$work/dump.txt" | grep . || echo 0; }

# The messages the dump received after line $1 (0: all of them), one per line, as upper-case
# hex bytes.
messages_after() {
    tail -n "+$(($1 + 1))" "$work/dump.txt" |
        sed -n 's/^ *[0-9]*:\(\( [0-9a-f][0-9a-f]\)*\).*/\1/p' | sed 's/^ //' | tr 'a-f' 'A-F'
}

# Starts the program $1 with the arguments after it, as program_env runs it. Sets program_pid
# and window; says why on stderr and returns 1 when the window does not appear with its
# client area of $program_size device pixels (994x452, the size at 96 dpi, when unset), or
# the program ends first (a bad value, a port it does not find: its words are in the log).
# A busy machine may take long to show the window; a minute is given.
start_program() {
    local size="${program_size:-994x452}" i status
    "${program_env[@]}" "$@" >"$work/program.log" 2>&1 &
    program_pid=$!
    window=""
    for ((i = 0; i < 600; i++)); do
        window="$(xdotool search --onlyvisible --name '^Aerolyre$' 2>/dev/null | head -n 1)" ||
            true
        [[ -n "$window" ]] && break
        if ! kill -0 "$program_pid" 2>/dev/null; then
            status=0
            wait "$program_pid" || status=$?
            program_pid=""
            echo "the program ended with status $status before its window appeared:" \
                "$(cat "$work/program.log")" >&2
            if [[ -n "${xvfb_pid:-}" ]] && ! kill -0 "$xvfb_pid" 2>/dev/null; then
                echo "the X server on $DISPLAY has gone: $(cat "$work/xvfb.log")" >&2
            fi
            return 1
        fi
        sleep 0.1
    done
    if [[ -z "$window" ]]; then
        echo "the window did not appear within a minute: $(cat "$work/program.log")" >&2
        return 1
    fi
    if ! wait_for 10 bash -c "xdotool getwindowgeometry $window | grep -q 'Geometry: $size\$'"; then
        echo "the window's client area is not $size:" \
            "$(xdotool getwindowgeometry "$window")" >&2
        return 1
    fi
}

# The program's visible windows besides its main window: a list or a menu it has opened, a
# box.
popups() { xdotool search --onlyvisible --pid "$program_pid" 2>/dev/null | grep -vx "$window"; }
popups_above() { [[ $(popups | grep -c .) -gt $1 ]]; }

# Clicks at $1,$2 of the window, which opens a list or a menu (or, for a submenu, $1 is "key"
# and $2 the key that opens it), and waits until it shows, so that the keys that follow are
# the list's or the menu's; returns 1 when nothing opens within 10 s.
open_popup() {
    local before
    before="$(popups | grep -c .)" || true
    if [[ $1 == key ]]; then
        xdotool key "$2"
    else
        xdotool mousemove --window "$window" "$1" "$2" click 1
    fi
    wait_for 10 popups_above "$before"
}

# True once the dump has written $1 lines or more.
dump_has() { [[ $(dump_lines) -ge $1 ]]; }
# True once the reset (its last message, all-sound-off on channel 16) has come after line $1.
reset_after() { messages_after "$1" | grep -qx 'BF 78 00'; }

# Ends the program with SIGTERM, as a close of the window does (no window manager runs here to
# close it): it ends its message loop, the window is destroyed and the output reset. Fails
# unless the program ends within 20 s with status 0.
end_program_normally() {
    kill -TERM "$program_pid"
    wait_for 20 bash -c "! kill -0 $program_pid" || fail "the program did not end on SIGTERM"
    local status=0
    wait "$program_pid" || status=$?
    program_pid=""
    [[ $status -eq 0 ]] || fail "the program ended with status $status: $(cat "$work/program.log")"
}

# The command line alone: runs the program $1 with the arguments after it, as program_env runs
# it but with no display. Sets out and err (its standard output and error, kept in $work/out
# and $work/err) and status (its exit status).
run_alone() {
    status=0
    env -u DISPLAY "${program_env[@]}" "$@" >"$work/out" 2>"$work/err" || status=$?
    # shellcheck disable=SC2034  # read by the scripts
    out="$(cat "$work/out")" err="$(cat "$work/err")"
}

# Plays a stroke on the board of the program's window (client 2,34, 992x398) at height 150:
# the button goes down at board x $2, moves to each x after it and comes up at the last; each
# step waits for its expression message so that every position reaches the program on its
# own. Then waits for the note-off of the key $1 (hex, or "any"). Sets start, the dump's line
# count before the stroke.
play_stroke() {
    local last_key="$1" board_left=2 y=$((34 + 150)) count=1 x
    shift
    start="$(dump_lines)"
    # shellcheck disable=SC2317  # called through wait_for
    expressions_arrived() { [[ $(messages_after "$start" | grep -c '^B0 0B ') -ge $1 ]]; }
    xdotool mousemove --window "$window" $((board_left + $1)) "$y" mousedown 1
    shift
    for x in "$@"; do
        wait_for 10 expressions_arrived "$count" ||
            fail "the board did not answer before x $x: $(messages_after "$start" | tr '\n' ',')"
        count=$((count + 1))
        xdotool mousemove --window "$window" $((board_left + x)) "$y"
    done
    wait_for 10 expressions_arrived "$count" ||
        fail "the board did not answer at the end: $(messages_after "$start" | tr '\n' ',')"
    xdotool mouseup 1
    wait_for 10 bash -c "tail -n +$((start + 1)) '$work/dump.txt' | grep -qi ' 80 ${last_key/any/..} 00'" ||
        fail "no note-off arrived: $(messages_after "$start" | tr '\n' ',')"
}

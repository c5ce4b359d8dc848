# shellcheck shell=bash
# What the end-to-end scripts share (sourced, not run): a scratch directory, a private JACK
# server with the counting MIDI peer (tests/support/CountingMidiPeer.cpp) as the dump, the
# dump's messages as hex lines, the real program under Xvfb (start_xvfb, from
# scripts/xvfb.sh), and ending all of it on exit; a dump that lost an event fails the script.
# A script calls e2e_setup first, then start_jack_server, start_dump and start_program.
# The peer is $AEROLYRE_MIDI_PEER (ctest sets it), else aerolyre_midi_peer in the build tree
# of $program (BUILD/src/aerolyre -> BUILD/tests/support/aerolyre_midi_peer).
# shellcheck source-path=SCRIPTDIR
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/xvfb.sh"

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# The dump's port, as the program lists it.
dump_port="aerolyre-e2e-dump:input"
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
# ends everything started here when the script exits.
e2e_setup() {
    local tool
    for tool in "$@"; do
        command -v "${tool%%:*}" >/dev/null ||
            fail "'${tool%%:*}' is not installed (Debian package ${tool#*:})"
    done
    work="$(mktemp -d "${TMPDIR:-/tmp}/aerolyre-e2e.XXXXXX")" ||
        fail "cannot create a scratch directory"
    xvfb_pid="" jackd_pid="" dump_pid="" program_pid="" window=""
    trap e2e_cleanup EXIT
    # The program runs with no PulseAudio server and no ALSA device: its default port, the
    # built-in synth, plays through the JACK server or finds no output; either way nothing
    # reaches the dump unless its port is chosen.
    echo "# no devices" >"$work/asound.conf"
    program_env=(env PULSE_SERVER="unix:$work/no-pulse" ALSA_CONFIG_PATH="$work/asound.conf"
        QT_QPA_PLATFORM=xcb)
}

# Ends one process with the signal, then firmly after 10 s, and reaps it.
end_process() {
    local pid="$1" signal="$2"
    [[ -n "$pid" ]] || return 0
    kill "-$signal" "$pid" 2>/dev/null || return 0
    for _ in $(seq 100); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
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

# Ends what the script started, by process id, then removes the scratch, and exits with the
# script's status (or $1), or 1 when the dump lost an event.
e2e_cleanup() {
    local status="${1:-$?}"
    end_process "$program_pid" TERM
    end_process "$xvfb_pid" TERM
    stop_dump || status=1
    end_process "$jackd_pid" TERM
    rm -rf "$work"
    exit "$status"
}

# Waits up to $1 seconds for the command after it to succeed.
wait_for() {
    local seconds="$1" i
    shift
    for ((i = 0; i < seconds * 20; i++)); do
        "$@" >/dev/null 2>&1 && return 0
        sleep 0.05
    done
    return 1
}

# A private JACK server, exported as JACK_DEFAULT_SERVER. JACK's machine-wide table holds 8
# servers, and a server that could not clean up keeps its name's entry until a server of that
# name starts again: so a small pool of fixed names, the first one no running server has.
start_jack_server() {
    export JACK_NO_START_SERVER=1
    local i name
    for i in 0 1 2 3 4 5 6 7; do
        name="aerolyre-e2e-$i"
        JACK_DEFAULT_SERVER="$name" jack_lsp >/dev/null 2>&1 && continue
        # Synchronous: a cycle waits for every client, so a peer that is late (no real-time
        # scheduling here) still gets every message instead of skipping a cycle.
        # jack_scheduling: --realtime for a script that compares time stamps with frames;
        # jack_sync: "" for the server's default, asynchronous mode; jack_period: frames.
        # shellcheck disable=SC2086  # jack_sync is one option or none
        jackd "${jack_scheduling:---no-realtime}" ${jack_sync---sync} --timeout 2000 \
            --name "$name" -d dummy -r 48000 -p "${jack_period:-128}" \
            >"$work/jackd.log" 2>&1 &
        jackd_pid=$!
        if JACK_DEFAULT_SERVER="$name" wait_for 10 jack_lsp; then
            export JACK_DEFAULT_SERVER="$name"
            return 0
        fi
        end_process "$jackd_pid" TERM
        jackd_pid=""
    done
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
# client area of $program_size device pixels (994x452, the size at 96 dpi, when unset).
start_program() {
    local size="${program_size:-994x452}"
    "${program_env[@]}" "$@" >"$work/program.log" 2>&1 &
    program_pid=$!
    window="$(xdotool search --sync --onlyvisible --name '^Aerolyre$' 2>/dev/null | head -n 1)" ||
        true
    if [[ -z "$window" ]]; then
        echo "the window did not appear: $(cat "$work/program.log")" >&2
        return 1
    fi
    if ! wait_for 10 bash -c "xdotool getwindowgeometry $window | grep -q 'Geometry: $size\$'"; then
        echo "the window's client area is not $size:" \
            "$(xdotool getwindowgeometry "$window")" >&2
        return 1
    fi
}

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

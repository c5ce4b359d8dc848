# shellcheck shell=bash
# What the scripts that run the program share (sourced, not run): a scratch directory that is
# removed on exit together with everything started meanwhile, a private X server (Xvfb) and a
# private JACK server (dummy driver). The end-to-end, window and desktop tests, the benchmarks
# and the screenshot use it; nothing here needs a display, a sound card or a running server.
#
#   start_scratch NAME          makes the directory $scratch, with XDG_CONFIG_HOME inside it, and
#                               ends everything on exit; the locale is C (English texts)
#   at_exit FUNCTION            runs FUNCTION on exit before the servers end, the last one
#                               added first; one that fails makes the script fail, and none
#                               may exit (or call fail)
#   start_xvfb DIR SCREEN ...   an X server; exports DISPLAY and sets xvfb_pid
#   start_jack DIR PERIOD ...   a JACK server; exports JACK_DEFAULT_SERVER and sets jack_pid
#   without_audio_devices       sets program_env: the program then finds no PulseAudio and
#                               no ALSA device, and the built-in synth plays through JACK
#   need_tools COMMAND:PACKAGE  fails, naming the Debian package, when a command is missing
#   wait_for SECONDS COMMAND    polls until the command succeeds
#   end_process PID SIGNAL      ends one process, firmly after 10 s, and reaps it
#   fail TEXT                   "FAIL: TEXT" on stderr and status 1; a script may define its
#                               own after sourcing this file, and these functions then use it

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# Checks the tools, given as COMMAND:DEBIAN_PACKAGE.
need_tools() {
    local tool
    for tool in "$@"; do
        command -v "${tool%%:*}" >/dev/null ||
            fail "'${tool%%:*}' is not installed (Debian package ${tool#*:})"
    done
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

# Ends one process with the signal, then firmly after 10 s, and reaps it. Nothing for "".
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

# Makes the scratch directory $scratch (aerolyre-NAME.XXXXXX in $TMPDIR) and, when the script
# exits, runs the steps given to at_exit, ends the X and JACK servers started here, removes
# the scratch and exits with the script's status. Call it before starting anything: it exports
# XDG_CONFIG_HOME as $scratch/config (not made), so that no program run here reads or writes
# the player's settings.
start_scratch() {
    scratch="$(mktemp -d "${TMPDIR:-/tmp}/aerolyre-$1.XXXXXX")" ||
        fail "cannot create a scratch directory"
    # What is removed on exit, whatever a script does with the name scratch.
    made_scratch="$scratch"
    export XDG_CONFIG_HOME="$scratch/config"
    # The program speaks English here, whatever the caller's language: the tests check its texts.
    export LC_ALL=C.UTF-8
    unset LANGUAGE
    xvfb_pid="" jack_pid="" exit_steps=()
    trap end_scratch EXIT
}

at_exit() {
    exit_steps+=("$1")
}

end_scratch() {
    local status=$? i
    # Nothing a step does wrong (a command that fails, a name never set) may cut the clean-up
    # short; a step must not exit, though.
    set +eu
    # A step ends what it started (the program, a peer) while the servers still run.
    for ((i = ${#exit_steps[@]} - 1; i >= 0; i--)); do
        if ! "${exit_steps[i]}"; then
            [[ $status -ne 0 ]] || status=1
        fi
    done
    end_process "$xvfb_pid" TERM
    end_process "$jack_pid" TERM
    rm -rf "$made_scratch"
    exit "$status"
}

# start_xvfb DIR WIDTHxHEIGHTxDEPTH [more Xvfb arguments...] starts Xvfb on a display number
# of its own choosing (so parallel runs never clash), its output in DIR/xvfb.log, waits until
# it is ready, exports DISPLAY and sets xvfb_pid. It returns 1, with Xvfb's own words on
# stderr, when the server does not start within 10 s.
start_xvfb() {
    local dir="$1" screen="$2"
    shift 2
    # Made before the server starts, so the loop below never reads a missing file or the
    # number of a server started before.
    : >"$dir/display"
    # -noreset: by default the server resets whenever its last client leaves, and drops a
    # client that is connecting meanwhile; xdotool polling for a window while the program
    # starts made the program fail with "could not connect to display" now and then.
    Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -noreset "$@" 3>"$dir/display" \
        >"$dir/xvfb.log" 2>&1 &
    xvfb_pid=$!
    local display="" i
    for ((i = 0; i < 100; i++)); do
        # Xvfb writes the number and its newline in one go once it is ready.
        display="$(tr -dc 0-9 <"$dir/display")"
        [[ -n "$display" ]] && break
        kill -0 "$xvfb_pid" 2>/dev/null || break
        sleep 0.1
    done
    if [[ -z "$display" ]]; then
        echo "Xvfb did not start: $(cat "$dir/xvfb.log")" >&2
        end_process "$xvfb_pid" TERM
        xvfb_pid=""
        return 1
    fi
    export DISPLAY=":$display"
}

# start_jack DIR PERIOD [more jackd options...] starts jackd with the dummy driver at 48 kHz
# and PERIOD frames a period, its output in DIR/jackd.log, waits up to 10 s until it answers,
# exports JACK_DEFAULT_SERVER and JACK_NO_START_SERVER=1 (so libjack never starts a server of
# its own) and sets jack_pid. It returns 1, with the server ended and its words in
# DIR/jackd.log, when no server comes up.
# JACK's machine-wide table holds 8 servers, and a server that could not clean up keeps its
# name's entry until a server of that name starts again: so a small pool of fixed names, the
# first one no running server has.
start_jack() {
    local dir="$1" period="$2" i name tries
    shift 2
    export JACK_NO_START_SERVER=1
    for i in 0 1 2 3 4 5 6 7; do
        name="aerolyre-private-$i"
        JACK_DEFAULT_SERVER="$name" jack_lsp >/dev/null 2>&1 && continue
        jackd "$@" --name "$name" -d dummy -r 48000 -p "$period" >>"$dir/jackd.log" 2>&1 &
        jack_pid=$!
        # Until it answers, or ends without answering.
        for ((tries = 0; tries < 200; tries++)); do
            if JACK_DEFAULT_SERVER="$name" jack_lsp >/dev/null 2>&1; then
                export JACK_DEFAULT_SERVER="$name"
                return 0
            fi
            kill -0 "$jack_pid" 2>/dev/null || break
            sleep 0.05
        done
        end_process "$jack_pid" TERM
        jack_pid=""
    done
    return 1
}

# The program's environment as the tests run it: no PulseAudio server and no ALSA device, so
# its default port, the built-in synth, plays through the JACK server or finds no output.
# Writes $scratch/asound.conf.
without_audio_devices() {
    echo "# no devices" >"$scratch/asound.conf"
    # shellcheck disable=SC2034  # for the scripts that source this file
    program_env=(env PULSE_SERVER="unix:$scratch/no-pulse" ALSA_CONFIG_PATH="$scratch/asound.conf"
        QT_QPA_PLATFORM=xcb)
}

#!/usr/bin/env bash
# The real program must leave no note sounding however it is ended short of SIGKILL. Under a
# private X server (Xvfb) and a private JACK server (dummy driver) with the counting MIDI
# peer as the dump, it chooses the dump's port, holds a note with the X pointer, and is ended one way
# per case:
#   display_killed   the X server is killed (the display connection breaks)
#   client_killed    the program's X connection is killed from outside (xkill -id)
#   window_destroyed another X client destroys the program's window (XDestroyWindow)
# Each case checks that the dump saw the note end (a note-off for it, or all-notes-off on its
# channel, after the note-on) and the output reset on every channel, that the process ended,
# and that its JACK client "Aerolyre" left the server. The window's destruction must end the program the normal way (status 0).
# Usage: no_hanging_note.sh PROGRAM [CASE...]   (all cases when none is named)
set -euo pipefail
# shellcheck source-path=SCRIPTDIR
source "$(dirname "$0")/lib.sh"

[[ $# -ge 1 ]] || fail "usage: $0 PROGRAM [CASE...]"
program="$1"
shift
[[ -x "$program" ]] || fail "no program at $program"
all_cases=(display_killed client_killed window_destroyed)
cases=("${@:-${all_cases[@]}}")
for case_name in "${cases[@]}"; do
    [[ " ${all_cases[*]} " == *" $case_name "* ]] || fail "no case '$case_name' (${all_cases[*]})"
done
e2e_setup Xvfb:xvfb xdotool:xdotool xkill:x11-utils jackd:jackd2 \
    jack_lsp:jackd2 python3:python3

# The private JACK server and the peer serve every case; each case reads only the lines that
# arrived after it began.
start_jack_server
start_dump

# A note-on with a velocity above 0.
note_on_pattern='^9[0-9A-F] [0-7][0-9A-F] ([1-7][0-9A-F]|0[1-9A-F])$'
# True once a note-on arrived after line $1.
note_started() { messages_after "$1" | grep -Eq "$note_on_pattern"; }
# True once the last note-on after line $1 is followed by its note-off or by all-notes-off on
# its channel.
note_ended() {
    local note_on channel key
    note_on="$(messages_after "$1" | grep -E "$note_on_pattern" | tail -n 1)"
    [[ -n "$note_on" ]] || return 1
    channel="${note_on:1:1}" key="${note_on:3:2}"
    messages_after "$1" | sed -n "/^${note_on}\$/,\$p" | tail -n +2 |
        grep -Eq "^(8${channel} ${key} ..|9${channel} ${key} 00|B${channel} 7B 00)\$"
}
# True once the messages after line $1 end with the service's reset: all-notes-off and
# all-sound-off on every channel.
output_reset() { [[ "$(messages_after "$1" | tr '\n' ',')" == *"$reset_sequence" ]]; }
aerolyre_ports() { jack_lsp | grep '^Aerolyre:' || true; }

# Ends the program the case's way while the note is held.
end_display_killed() {
    kill -KILL "$xvfb_pid"
    wait "$xvfb_pid" 2>/dev/null || true
    xvfb_pid=""
}
end_client_killed() { xkill -id "$1" >/dev/null; }
# Another client destroys the window, as a misbehaving window manager or tool could.
end_window_destroyed() {
    python3 - "$1" <<'EOF'
import ctypes, sys
xlib = ctypes.CDLL("libX11.so.6")
xlib.XOpenDisplay.restype = ctypes.c_void_p
xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
xlib.XDestroyWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
xlib.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
xlib.XCloseDisplay.argtypes = [ctypes.c_void_p]
display = xlib.XOpenDisplay(None)
if not display:
    sys.exit("cannot open the display")
xlib.XDestroyWindow(display, int(sys.argv[1]))
xlib.XSync(display, 0)
xlib.XCloseDisplay(display)
EOF
}

# Runs one case; prints what went wrong and returns 1 when it failed. It leaves the program
# and the X server running when it stops early; the caller ends them.
run_case() {
    local case_name="$1" problems=() window="" start status=0
    # A fresh X server each case, with its log in a directory of its own, and no settings: the
    # port the case before chose would be remembered.
    rm -rf "$XDG_CONFIG_HOME"
    mkdir "$work/$case_name"
    start_xvfb "$work/$case_name" 1280x800x24 || return 1
    # Nothing reaches the dump until its port is chosen (see e2e_setup).
    start_program "$program" || return 1

    # Choose the dump's port: the item below "Default Midi Port" in the "MidiOut" box.
    start="$(dump_lines)"
    if ! open_popup 680 17; then
        echo "the device list did not open"
        return 1
    fi
    xdotool key Down Return
    if ! wait_for 10 dump_has $((start + 6)); then
        echo "the settings sequence did not arrive: $(messages_after "$start" | tr '\n' ',')"
        return 1
    fi
    [[ -n "$(aerolyre_ports)" ]] || problems+=("no port of the client Aerolyre while it plays")

    # Hold a note on the board (client 2,34, 992x398) and keep holding it.
    start="$(dump_lines)"
    xdotool mousemove --window "$window" 300 134 mousedown 1
    if ! wait_for 10 note_started "$start"; then
        echo "no note-on arrived: $(messages_after "$start" | tr '\n' ',')"
        return 1
    fi

    "end_$case_name" "$window" || problems+=("ending the program this way failed")
    if wait_for 15 bash -c "! kill -0 $program_pid"; then
        wait "$program_pid" || status=$?
        program_pid=""
        if [[ $case_name == window_destroyed && $status -ne 0 ]]; then
            problems+=("the program ended with status $status, not by its normal close")
        fi
    else
        problems+=("the program still runs 15 s later")
    fi
    wait_for 5 note_ended "$start" || problems+=("the note did not end")
    output_reset "$start" || problems+=("the output was not reset on every channel")
    wait_for 5 bash -c "! jack_lsp | grep -q '^Aerolyre:'" ||
        problems+=("the client Aerolyre stays on the JACK server: $(aerolyre_ports | tr '\n' ' ')")
    if [[ ${#problems[@]} -gt 0 ]]; then
        printf '%s\n' "${problems[@]}"
        echo "the dump shows: $(messages_after "$start" | tr '\n' ',')"
        echo "the program's output: $(tail -n 20 "$work/program.log")"
        return 1
    fi
    echo "the note ended: $(messages_after "$start" | tr '\n' ',' | cut -c 1-80)..."
}

failed=()
for case_name in "${cases[@]}"; do
    echo "== $case_name"
    run_case "$case_name" || failed+=("$case_name")
    end_process "$program_pid" TERM
    program_pid=""
    end_process "$xvfb_pid" TERM
    xvfb_pid=""
    # A client that vanished without closing holds the synchronous server up until its timeout.
    wait_for 10 bash -c "! jack_lsp | grep -q '^Aerolyre:'" || true
done
[[ ${#failed[@]} -eq 0 ]] || fail "cases that left a note sounding or the program running: ${failed[*]}"
echo "no case left a note sounding or the program running: ${cases[*]}"

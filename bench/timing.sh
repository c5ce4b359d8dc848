#!/usr/bin/env bash
# Timing measure: the real program under a private Xvfb and a private JACK server (dummy
# driver, 48 kHz), played with the X pointer by a probe (XTest) that is also a JACK client:
#  - on a JACK MIDI port (the probe's own input): pointer moves at 1 kHz with the button held;
#    the latency from each move to its pitch bend on the port, its jitter (p95 - p5), and how
#    many consecutive bends arrive 0.5-1.5 ms apart, as the moves were made;
#  - on the built-in synth, through JACK: the latency from a press on a silent board to the
#    onset of sound at the probe's audio input (a press counts from just before the probe
#    sends it; one whose round trip to the X server takes over 1 ms is made again, as the
#    probe was held up and its moment is uncertain), and, with a note held, the longest gap
#    between the probe's cycles (the synth's output feeds the probe, so a late synth delays
#    it) and the xruns while the voice is changed ten times, and over as long a hold without
#    changes before (what the machine's load alone gives) and with the Shift key struck as
#    often (a key stroke that changes nothing), over the whole time and within
#    100 ms after each change (or each 400 ms step of the hold), so that what the changes
#    cause stands apart from the machine's own stalls; once with the default SoundFont
#    (TimGM6mb) and once with FluidR3_GM when installed (fluid-soundfont-gm). The press to
#    sound counts the voice's own rise to the onset level; fluidsynth, when installed,
#    renders the press offline to take that off (press to note-on);
#  - first of all, the machine alone: the probe's cycles with no program running, for as
#    long as the two holds.
# Latencies are in JACK frames: from the frame at which the X server had done the probe's
# move (for a press, the frame just before the probe sent it) to the frame at which the
# message or the sound reached the probe.
#
# Usage: bench/timing.sh [BUILD_DIR]      (default: build-bench)
# Environment: BASELINE=DIR (another build to measure too, printed as before/after),
# PERIOD (frames per JACK period, default 256), PRESSES (default 30), VOICE_CHANGES (10),
# REALTIME=0 (the JACK server without real-time scheduling; default: real-time when allowed),
# SYNTH=0 (the JACK MIDI port only).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
# shellcheck source-path=SCRIPTDIR
source "$root/scripts/lib.sh"
fail() {
    echo "timing: $*" >&2
    exit 1
}
build="$(cd "${1:-$root/build-bench}" && pwd)"
baseline="${BASELINE:+$(cd "$BASELINE" && pwd)}"
period="${PERIOD:-256}"
presses="${PRESSES:-30}"
voice_changes="${VOICE_CHANGES:-10}"

builds=("$build")
[[ -n "$baseline" ]] && builds=("$baseline" "$build")
probe="$build/bench/aerolyre_timing_probe"
for file in "$probe" "${builds[@]/%//src/aerolyre}"; do
    [[ -x "$file" ]] || fail "$file is missing; build it first"
done
need_tools Xvfb:xvfb jackd:jackd2 jack_lsp:jackd2 xdotool:xdotool
default_font=/usr/share/sounds/sf2/TimGM6mb.sf2
fluid_font=/usr/share/sounds/sf2/FluidR3_GM.sf2
[[ -f "$default_font" ]] || fail "$default_font is missing"

start_scratch timing
program_pid=""
end_program() { end_process "$program_pid" TERM; }
at_exit end_program

start_xvfb "$scratch" 1280x800x24 || exit 1
export XAUTHORITY=/dev/null

scheduling="real-time"
if [[ "${REALTIME:-1}" == 0 ]] || ! start_jack "$scratch" "$period" --realtime --port-max 64; then
    scheduling="not real-time"
    start_jack "$scratch" "$period" --no-realtime --port-max 64 ||
        fail "no JACK server: $(cat "$scratch/jackd.log")"
fi

# The program as the end-to-end tests run it: no PulseAudio, no ALSA device, so the built-in
# synth plays through the JACK server.
without_audio_devices

# One run: measure LABEL PROGRAM PROBE_ARGS... -- PROGRAM_ARGS...; writes LABEL.name=value
# lines to $scratch/run.
measure() {
    local label="$1" program="$2"
    shift 2
    local probe_args=() line window position
    while [[ "$1" != "--" ]]; do probe_args+=("$1"); shift; done
    shift
    coproc PROBE { "$probe" "${probe_args[@]}" 2>"$scratch/probe.err"; }
    # shellcheck disable=SC2153  # PROBE_PID is set by coproc
    local probe_out="${PROBE[0]}" probe_in="${PROBE[1]}" probe_pid="$PROBE_PID"
    if ! read -r -t 10 line <&"$probe_out" || [[ "$line" != ready ]]; then
        echo "timing: the probe did not start: $(cat "$scratch/probe.err")" >&2
        exit 1
    fi
    "${program_env[@]}" "$program" "$@" >"$scratch/program.log" 2>&1 &
    program_pid=$!
    window="$(timeout 30 xdotool search --sync --onlyvisible --name '^Aerolyre$' | head -n 1)" || true
    [[ -n "$window" ]] || { echo "timing: no window from $program ($label): $(cat "$scratch/program.log")" >&2; exit 1; }
    sleep 1
    position="$(xdotool getwindowgeometry "$window" | sed -n 's/.*Position: \([0-9]*\),\([0-9]*\).*/\1 \2/p')"
    echo "go $position" >&"$probe_in"
    : >"$scratch/run"
    while read -r line <&"$probe_out"; do
        echo "$label.$line" >>"$scratch/run"
    done
    if ! wait "$probe_pid"; then
        echo "timing: measuring $label failed: $(cat "$scratch/probe.err")" >&2
        echo "the program's output: $(cat "$scratch/program.log")" >&2
        exit 1
    fi
    kill -TERM "$program_pid" 2>/dev/null
    wait "$program_pid" 2>/dev/null || true
    program_pid=""
    if grep -q -e "no audio output" -e "cannot load the SoundFont" "$scratch/program.log"; then
        echo "timing: the built-in synth did not open in $label: $(cat "$scratch/program.log")" >&2
    fi
}

# The port's figures are in frames of the server's clock, which xruns disturb (a stalled
# server's frame counter falls behind the clock libjack extrapolates): a run with xruns is
# measured again, up to three times, and the last one kept.
measure_port() {
    local label="$1" discarded=0
    while :; do
        measure "$@"
        grep -qx "$label.port_xruns=0" "$scratch/run" || [[ $discarded -eq 2 ]] && break
        discarded=$((discarded + 1))
    done
    cat "$scratch/run" >>"$scratch/figures"
    echo "$label.discarded=$discarded" >>"$scratch/figures"
}

# The machine alone, before any program: as long as a hold without and with voice changes.
if [[ "${SYNTH:-1}" != 0 ]]; then
    if ! "$probe" idle $((2 * voice_changes)) >"$scratch/idle" 2>"$scratch/probe.err"; then
        echo "timing: watching the machine alone failed: $(cat "$scratch/probe.err")" >&2
        exit 1
    fi
    sed 's/^/after.machine./' "$scratch/idle" >>"$scratch/figures"
fi

for dir in "${builds[@]}"; do
    which="after"
    [[ -n "$baseline" && "$dir" == "$baseline" ]] && which="before"
    measure_port "$which.port" "$dir/src/aerolyre" port -- --port aerolyre-timing-probe
    [[ "${SYNTH:-1}" == 0 ]] && continue
    measure "$which.timgm" "$dir/src/aerolyre" synth "$presses" "$voice_changes" -- \
        --soundfont "$default_font"
    cat "$scratch/run" >>"$scratch/figures"
    if [[ -f "$fluid_font" ]]; then
        measure "$which.fluid" "$dir/src/aerolyre" synth "$presses" "$voice_changes" -- \
            --soundfont "$fluid_font"
        cat "$scratch/run" >>"$scratch/figures"
    fi
done

# The voice's own rise from its note-on to the onset level, which the press-to-sound time
# includes: the press's messages (voice 80, bend 0, expression 64 at the board's middle, note
# 72 at full velocity) rendered offline by fluidsynth, whose settings the built-in synth keeps.
# The note-on is at 0.5 s (960 ticks at 120 BPM), on a 64-frame block as in the synth.
voice_rise() {
    local smf="$scratch/rise.mid" raw="$scratch/rise.raw"
    printf 'MThd\x00\x00\x00\x06\x00\x00\x00\x01\x03\xc0MTrk\x00\x00\x00\x25' >"$smf"
    printf '\x00\xc0\x4f\x00\xb0\x65\x00\x00\xb0\x64\x00\x00\xb0\x06\x12\x00\xe0\x00\x40' >>"$smf"
    printf '\x87\x40\xb0\x0b\x40\x00\x90\x48\x7f\x87\x40\x80\x48\x00\x00\xff\x2f\x00' >>"$smf"
    fluidsynth -ni -q -F "$raw" -T raw -O float -r 48000 "$1" "$smf" >/dev/null 2>&1 || return 1
    # Reads to the end: an early exit would fail the pipeline (pipefail) by SIGPIPE.
    od -An -v -f "$raw" | tr -s ' ' '\n' | awk '!found && NF && ++i > 48000 &&
        ($1 >= 0.003 || $1 <= -0.003) { printf "%.2f\n", (i - 1 - 48000) / 2 / 48; found = 1 }
        END { if (!found) exit 1 }'
}
if command -v fluidsynth >/dev/null; then
    for label in timgm fluid; do
        font="$default_font"
        [[ $label == fluid ]] && font="$fluid_font"
        [[ -f "$font" ]] || continue
        if rise="$(voice_rise "$font")"; then
            echo "after.$label.voice_rise_ms=$rise" >>"$scratch/figures"
            [[ -n "$baseline" ]] && echo "before.$label.voice_rise_ms=$rise" >>"$scratch/figures"
        fi
    done
fi

echo "Machine:    $(lscpu | sed -n 's/^Model name: *//p' | head -1), $(nproc) cores"
echo "JACK:       dummy driver, 48 kHz, $period frames a period, $scheduling"
echo "Builds:     ${baseline:+before $baseline, }${baseline:+after }$build"
awk -F'[.=]' -v both="${baseline:+1}" -v steps="$voice_changes" '
    { value[$1 "." $2 "." $3] = $4 "" (NF > 4 ? "." $5 : "") }
    function row(title, key, k, w) {
        w = "after." key
        if (both) {
            k = "before." key
            printf "%-46s %10s %10s\n", title, (k in value) ? value[k] : "-",
                   (w in value) ? value[w] : "-"
        } else {
            printf "%-46s %10s\n", title, (w in value) ? value[w] : "-"
        }
    }
    # The press-to-sound median less the voice'"'"'s own rise; "-" when either is missing.
    function lessrise(key) {
        if (!((key ".sound_latency_median_ms") in value) || !((key ".voice_rise_ms") in value))
            return "-"
        return sprintf("%.2f", value[key ".sound_latency_median_ms"] - value[key ".voice_rise_ms"])
    }
    function less(title, font) {
        if (both) printf "%-46s %10s %10s\n", " " title, lessrise("before." font), lessrise("after." font)
        else printf "%-46s %10s\n", " " title, lessrise("after." font)
    }
    # A watched stretch: over its whole time, and within 100 ms after the start of each step.
    function gaps(key) {
        row("   longest cycle gap (ms)", key "_gap_ms")
        row("   xruns", key "_xruns")
        row("   after each step: longest gap, median (ms)", key "_step_gap_median_ms")
        row("   steps followed by a gap over 1.5 periods", key "_late_steps")
        row("   xruns within 100 ms after a step", key "_step_xruns")
    }
    END {
        if (both) printf "%-46s %10s %10s\n", "", "before", "after"
        print "JACK MIDI port, pointer moves at 1 kHz"
        row("  motion to port latency, median (ms)", "port.port_latency_median_ms")
        row("  motion to port latency, p95 (ms)", "port.port_latency_p95_ms")
        row("  jitter, p95 - p5 (ms)", "port.port_latency_jitter_ms")
        row("  bends spaced 0.5-1.5 ms (%)", "port.bend_spacing_pct")
        row("  the probe'"'"'s moves spaced 0.5-1.5 ms (%)", "port.move_spacing_pct")
        row("  bends matched to a move", "port.matched")
        row("  moves", "port.moves")
        row("  xruns meanwhile", "port.port_xruns")
        row("  runs measured again for xruns", "port.discarded")
        split("timgm fluid", fonts, " ")
        names["timgm"] = "TimGM6mb (default)"
        names["fluid"] = "FluidR3_GM"
        for (f = 1; f <= 2; ++f) {
            if (!(("after." fonts[f] ".presses") in value)) continue
            print "Built-in synth through JACK, " names[fonts[f]]
            row("  press to sound, median (ms)", fonts[f] ".sound_latency_median_ms")
            row("  press to sound, jitter p95 - p5 (ms)", fonts[f] ".sound_latency_jitter_ms")
            row("  the voice'"'"'s own rise to the onset (ms)", fonts[f] ".voice_rise_ms")
            less(" press to note-on (less the rise), median (ms)", fonts[f])
            row("  onsets found / presses", fonts[f] ".onsets")
            row("  presses measured again (X round trip over 1 ms)", fonts[f] ".slow_presses")
            print "  note held, no change (the machine'"'"'s load alone), " steps " steps of 400 ms"
            gaps(fonts[f] ".quiet")
            print "  note held, the Shift key (which changes nothing) at the start of each step"
            gaps(fonts[f] ".shift")
            print "  note held, a voice change at the start of each step"
            gaps(fonts[f] ".change")
            row("   longest cycle gap (periods)", fonts[f] ".longest_gap_periods")
        }
        if (("after.machine.idle_gap_ms") in value) {
            print "The machine alone: the probe with no program, " (2 * steps) " steps of 400 ms"
            gaps("machine.idle")
        }
    }' "$scratch/figures"
# Which clients the server found late, over all the runs.
if grep -q "was not" "$scratch/jackd.log"; then
    echo "Late clients the JACK server reported (all runs):"
    sed -n 's/.*client = \(.*\) was not \([a-z]*\).*/\1 (not \2)/p' "$scratch/jackd.log" |
        sort | uniq -c | sed 's/^ */  /'
fi

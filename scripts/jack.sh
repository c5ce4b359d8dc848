# shellcheck shell=bash
# A private JACK server (dummy driver, 48 kHz) for the benchmarks and the screenshot. Source
# this file, then:
#   start_jack DIR NAME PERIOD [more jackd options...]
# starts jackd as the server NAME with PERIOD frames a period, its output in DIR/jackd.log,
# waits up to 10 s until it answers, exports JACK_DEFAULT_SERVER=NAME and
# JACK_NO_START_SERVER=1, and sets jack_pid, which the caller stops when done. It returns 1,
# with the server stopped and its words in DIR/jackd.log, when the server does not come up.
start_jack() {
    local dir="$1" name="$2" period="$3"
    shift 3
    export JACK_DEFAULT_SERVER="$name"
    export JACK_NO_START_SERVER=1
    jackd "$@" --name "$name" -d dummy -r 48000 -p "$period" >"$dir/jackd.log" 2>&1 &
    jack_pid=$!
    if jack_wait -s "$name" -w -t 10 >>"$dir/jackd.log" 2>&1; then
        return 0
    fi
    kill "$jack_pid" 2>/dev/null && wait "$jack_pid" 2>/dev/null
    jack_pid=""
    return 1
}

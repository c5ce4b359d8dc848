# A private X server for the tests, the benchmarks and the screenshot. Source this file, then:
#   start_xvfb DIR WIDTHxHEIGHTxDEPTH [more Xvfb arguments...]
# starts Xvfb on a display number of its own choosing (so parallel runs never clash), waits
# until it is ready, exports DISPLAY and sets xvfb_pid, which the caller stops when done. It
# returns 1, with Xvfb's own words on stderr, when the server does not start within 10 s.
start_xvfb() {
    local dir="$1" screen="$2"
    shift 2
    # Made before the server starts, so the loop below never reads a missing file.
    : >"$dir/display"
    Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp "$@" 3>"$dir/display" \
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
        return 1
    fi
    export DISPLAY=":$display"
}

#!/usr/bin/env bash
# scripts/lib.sh as the scripts use it: a script that starts Xvfb and a JACK server and then
# ends, fails, has a failing exit step or gives the name scratch to something else must leave
# no server running and no scratch directory behind, with the status it should have; what it
# runs has a configuration home (XDG_CONFIG_HOME) inside the scratch; its exit
# steps run before the servers end, the last added first; and two scripts at once get JACK
# servers of different names.
# Usage: shell_library.sh
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
# shellcheck source-path=SCRIPTDIR
source "$root/scripts/lib.sh"
need_tools Xvfb:xvfb jackd:jackd2 jack_lsp:jackd2
start_scratch shell-library
here="$scratch"

# A script that starts both servers, notes what it made in OUT/made, runs its ending and exits
# with whatever that leaves. Usage: script.sh LIBRARY OUT ENDING
cat >"$here/script.sh" <<'EOF'
set -euo pipefail
source "$1"
out="$2"
start_scratch shell-library-case
start_xvfb "$scratch" 320x200x24 || fail "no X server"
start_jack "$scratch" 128 --no-realtime || fail "no JACK server"
echo "$scratch $xvfb_pid $jack_pid $JACK_DEFAULT_SERVER $XDG_CONFIG_HOME" >"$out/made"
first() { echo first >>"$out/steps"; }
second() {
    # The servers still run while the steps do.
    kill -0 "$xvfb_pid" && kill -0 "$jack_pid" && echo second >>"$out/steps"
}
at_exit first
at_exit second
eval "$3"
EOF

failed=0
# Each case: the ending, the status it must give, the steps' lines it must leave.
while IFS='|' read -r ending status steps; do
    : >"$here/steps"
    : >"$here/made"
    actual=0
    bash "$here/script.sh" "$root/scripts/lib.sh" "$here" "$ending" 2>"$here/stderr" ||
        actual=$?
    [[ -s $here/made ]] || fail "ending '$ending': no servers started: $(cat "$here/stderr")"
    read -r made xvfb jack _ config <"$here/made"
    ran="$(paste -sd, "$here/steps")"
    problems=()
    [[ $actual -eq $status ]] || problems+=("status $actual, not $status")
    [[ $ran == "$steps" ]] || problems+=("steps '$ran', not '$steps'")
    [[ ! -e $made ]] || problems+=("the scratch $made is left")
    [[ $config == "$made"/* ]] || problems+=("XDG_CONFIG_HOME $config is outside the scratch")
    ! kill -0 "$xvfb" 2>/dev/null || problems+=("Xvfb ($xvfb) still runs")
    ! kill -0 "$jack" 2>/dev/null || problems+=("jackd ($jack) still runs")
    if [[ ${#problems[@]} -gt 0 ]]; then
        echo "FAIL: ending '$ending': ${problems[*]}; stderr: $(cat "$here/stderr")" >&2
        failed=1
    else
        echo "ending '$ending': status $actual, steps '$steps', nothing left"
    fi
done <<'EOF'
exit 0|0|second,first
fail "on purpose"|1|second,first
broken() { [[ -n $never_set ]]; }; at_exit broken|1|second,first
exit 3|3|second,first
third() { return 1; }; at_exit third|1|second,first
mkdir -p "$out/kept"; scratch="$out/kept"|0|second,first
EOF
[[ -d $here/kept ]] || { echo "FAIL: a directory named scratch by the script was removed" >&2; failed=1; }

# Two scripts at once: the second takes the next free name of the pool. The first holds its
# servers until the file release appears.
: >"$here/made"
bash "$here/script.sh" "$root/scripts/lib.sh" "$here" \
    'while [[ ! -e $out/release ]]; do sleep 0.1; done' 2>"$here/stderr" &
holder=$!
release_holder() {
    touch "$here/release"
    wait_for 20 bash -c "! kill -0 $holder" || true
    end_process "$holder" TERM
}
at_exit release_holder
wait_for 20 test -s "$here/made" || fail "the first script started no servers: $(cat "$here/stderr")"
read -r _ _ _ held <"$here/made"
mkdir "$here/second"
bash "$here/script.sh" "$root/scripts/lib.sh" "$here/second" "exit 0" ||
    fail "the second script failed"
read -r _ _ _ other <"$here/second/made"
[[ $held != "$other" ]] || fail "both scripts' JACK servers are named $held"
echo "two scripts at once: JACK servers $held and $other"
[[ $failed -eq 0 ]] || exit 1
echo "the shell library ends what it started and removes its scratch however a script ends"

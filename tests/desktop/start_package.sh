#!/usr/bin/env bash
# Unpacks the Debian package that build_package.sh made into a private root and checks that
# the packaged program's libraries all resolve on this system, that it finds the tunings and
# presets it ships with, and that it starts and keeps running (offscreen) until it is stopped,
# without crashing or a Qt start-up error.
# Usage: start_package.sh OUT_DIR VERSION BINARY
set -euo pipefail
# shellcheck source-path=SCRIPTDIR
source "$(dirname "$0")/lib.sh"
[[ $# -eq 3 ]] || fail "usage: $0 OUT_DIR VERSION BINARY"
out="$1" version="$2" binary="$3"
run_seconds=3

need_tools dpkg-deb:dpkg ldd:libc-bin
deb="$out/aerolyre_${version}_$(dpkg --print-architecture).deb"
[[ -f "$deb" ]] || fail "no package $deb"
start_scratch desktop
root="$scratch/root"
dpkg-deb --extract "$deb" "$root" || fail "dpkg-deb cannot unpack $deb"
program="$root/usr/bin/$binary"
[[ -x "$program" ]] || fail "the package holds no /usr/bin/$binary"

libs="$(ldd "$program" 2>&1)" || fail "ldd failed on the packaged program: $libs"
if grep -q 'not found' <<<"$libs"; then
    fail "libraries of the packaged program do not resolve: $(grep 'not found' <<<"$libs")"
fi
# It finds the tunings and presets it ships with beside it.
check_program_finds_tunings "$program" "$root/usr/share/aerolyre/tunings"
check_program_finds_presets "$program"

# Run from an empty directory (a saved image lands there), and keep libjack from starting a
# JACK server of its own that would outlive the test.
cd "$scratch"
QT_QPA_PLATFORM=offscreen JACK_NO_START_SERVER=1 "$program" >"$scratch/out.log" 2>&1 &
pid=$!
for ((i = 0; i < run_seconds * 10; i++)); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
if kill -0 "$pid" 2>/dev/null; then
    kill -TERM "$pid"
    status=0
    wait "$pid" || status=$?
    # 143: ended by the signal; 0: the program handled it and quit cleanly.
    [[ $status -eq 143 || $status -eq 0 ]] ||
        fail "the program ended with status $status on SIGTERM: $(cat "$scratch/out.log")"
else
    status=0
    wait "$pid" || status=$?
    fail "the program ended by itself within ${run_seconds}s with status $status: $(cat "$scratch/out.log")"
fi
if grep -Eiq 'could not (load|find) the qt platform plugin|failed to start' "$scratch/out.log"; then
    fail "Qt reported a start-up error: $(cat "$scratch/out.log")"
fi
echo "the packaged program starts and runs"

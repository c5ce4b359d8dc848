#!/usr/bin/env bash
# The real program as a screen reader reads it, through AT-SPI, on its own Xvfb and its own
# D-Bus session with its own accessibility bus (at-spi-bus-launcher), all ended afterwards:
# - the window is a frame, every control has a name (a spin edit's text and arrows too), the
#   board is a canvas named Board that says how to play;
# - with no audio output, the status bar's name is the "No sound" notice;
# - a note held with the X pointer is named in the board's description, which says how to
#   play again after the release;
# - Esc gives the board the focus, Tab goes on to the Note box;
# - at 900 and 400 pixels wide each control of the settings row shows whole within the
#   window, or shows whole on the More popup, which the More button opens; back at the start
#   size all of them show in the row again.
# Usage: accessibility.sh PROGRAM
set -euo pipefail
# shellcheck source-path=SCRIPTDIR
source "$(dirname "$0")/lib.sh"

[[ $# -eq 1 ]] || fail "usage: $0 PROGRAM"
program="$1"
[[ -x "$program" ]] || fail "no program at $program"
launcher=/usr/libexec/at-spi-bus-launcher
[[ -x "$launcher" ]] || fail "no $launcher (Debian package at-spi2-core)"
/usr/bin/python3 -c "import pyatspi" 2>/dev/null ||
    fail "no pyatspi for /usr/bin/python3 (Debian packages python3-pyatspi, gir1.2-atspi-2.0)"

# Runs again inside a private D-Bus session, which ends with the script.
if [[ -z "${AEROLYRE_A11Y_SESSION:-}" ]]; then
    need_tools dbus-run-session:dbus-daemon
    AEROLYRE_A11Y_SESSION=1 exec dbus-run-session -- "$0" "$@"
fi

e2e_setup Xvfb:xvfb xdotool:xdotool dbus-send:dbus-bin
# Nothing here touches the real home.
export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache" \
    XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work/runtime"
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_DATA_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
start_xvfb "$work" 1280x800x24 || fail "no X server"

# The accessibility bus, in a process group of its own: the launcher, its bus and the registry
# that bus starts end together.
atspi_pid=""
end_atspi() {
    [[ -n "$atspi_pid" ]] || return 0
    kill -TERM -- "-$atspi_pid" 2>/dev/null || true
    wait_for 10 bash -c "! kill -0 -- -$atspi_pid" || kill -KILL -- "-$atspi_pid" 2>/dev/null || true
    wait "$atspi_pid" 2>/dev/null || true
    atspi_pid=""
}
at_exit end_atspi
setsid "$launcher" --launch-immediately >"$work/atspi.log" 2>&1 &
atspi_pid=$!
# Asked without starting it: a question to org.a11y.Bus itself would have the session bus
# start a launcher of its own, outside the group.
a11y_bus_owned() {
    dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.NameHasOwner string:org.a11y.Bus | grep -q 'boolean true'
}
wait_for 10 a11y_bus_owned || fail "the accessibility bus did not start: $(cat "$work/atspi.log")"

probe() { /usr/bin/python3 "$(dirname "$0")/atspi_probe.py" "$@"; }

# No JACK server and none started: the built-in synth has no audio output.
program_env+=(QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_ACCESSIBILITY=1 JACK_NO_START_SERVER=1
    JACK_DEFAULT_SERVER="aerolyre-a11y-none-$$")
start_program "$program" || fail "the program did not start"

probe --wait 30 names || fail "the window does not read as it should"
probe notice || fail "the No sound notice is not read"

# A note held on the board (client 2,34, 992x398) is named; after the release, how to play.
xdotool mousemove --window "$window" 500 184 mousedown 1
probe held-note || { xdotool mouseup 1; fail "the held note is not read"; }
xdotool mousemove --window "$window" 800 60
probe held-note || { xdotool mouseup 1; fail "the moved note is not read"; }
xdotool mouseup 1
probe at-rest || fail "the board does not say how to play after the release"

# Esc gives the board the focus; Tab goes on round to the Note box.
xdotool mousemove --window "$window" 60 17 click 1
probe focused Note || fail "a click in the Note box did not focus it"
xdotool key Escape
probe focused Board || fail "Esc did not give the board the focus"
xdotool key Tab
probe focused Note || fail "Tab from the board did not go on to the Note box"

for width in 900 400 994; do
    xdotool windowsize "$window" "$width" 452
    wait_for 10 bash -c "xdotool getwindowgeometry $window | grep -q 'Geometry: ${width}x452\$'" ||
        fail "the window did not take the width $width: $(xdotool getwindowgeometry "$window")"
    hidden="$(probe row "$width")" || fail "the row at $width pixels"
    if [[ $width -eq 994 ]]; then
        [[ -z "$hidden" ]] || fail "at the start size these do not show: $hidden"
        continue
    fi
    [[ $width -ne 400 || -n "$hidden" ]] || fail "at 400 pixels every control shows in the row"
    echo "at $width pixels on the More popup: $(echo "$hidden" | tr '\n' ',')"
    probe press More || fail "the More button cannot be pressed"
    mapfile -t names <<<"$hidden"
    probe shelf "${names[@]}" || fail "the More popup at $width pixels"
    xdotool key Escape
done

end_program_normally
echo "named, the held note read, Esc and Tab, every control reachable at 900 and 400 pixels"

#!/usr/bin/env bash
# Starts the program on a private Xvfb display and checks that its window's WM_CLASS is the
# launcher's StartupWMClass, which is how X11 desktops match the window to the launcher and
# show its icon in the task bar.
# Usage: check_wm_class.sh PROGRAM DESKTOP_FILE
set -euo pipefail
# shellcheck source-path=SCRIPTDIR
source "$(dirname "$0")/lib.sh"
[[ $# -eq 2 ]] || fail "usage: $0 PROGRAM DESKTOP_FILE"
program="$1" desktop="$2"

need_tools Xvfb:xvfb xdotool:xdotool xprop:x11-utils
[[ -x "$program" ]] || fail "no program $program"
wanted="$(desktop_value "$desktop" StartupWMClass)"
[[ -n "$wanted" ]] || fail "the launcher sets no StartupWMClass"

start_scratch desktop
app=""
end_app() { end_process "$app" TERM; }
at_exit end_app

start_xvfb "$scratch" 1280x800x24 || fail "no X server"

cd "$scratch"
JACK_NO_START_SERVER=1 "$program" >"$scratch/program.log" 2>&1 &
app=$!
window=""
for ((i = 0; i < 100; i++)); do
    kill -0 "$app" 2>/dev/null || fail "the program ended early: $(cat "$scratch/program.log")"
    window="$(xdotool search --onlyvisible --pid "$app" 2>/dev/null | head -n 1 || true)"
    [[ -n "$window" ]] && break
    sleep 0.1
done
[[ -n "$window" ]] || fail "the program showed no window within 10 s"

wm_class="$(xprop -id "$window" WM_CLASS)" || fail "xprop cannot read WM_CLASS"
# WM_CLASS(STRING) = "instance", "class"
class="$(sed -n 's/^WM_CLASS(STRING) = "[^"]*", "\([^"]*\)"$/\1/p' <<<"$wm_class")"
[[ "$class" == "$wanted" ]] ||
    fail "the window's WM_CLASS is '$wm_class'; the launcher's StartupWMClass is '$wanted'"
echo "the window's class $class matches the launcher"

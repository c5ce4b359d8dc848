#!/usr/bin/env bash
# The real program's --help follows LANG and LANGUAGE, without any generated locale: each
# language's help lines are translated (no English help line left), and C, POSIX and English
# give the English text.
# Usage: help_languages.sh AEROLYRE
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
# shellcheck source-path=SCRIPTDIR
source "$root/scripts/lib.sh"
program="$1"
start_scratch help-languages

help_in() {
    env -u LC_ALL -u LC_MESSAGES -u LANGUAGE "$@" "$program" --help
}
help_in LANG=C >"$scratch/C"
grep -q '^Usage: aerolyre \[options\]$' "$scratch/C" || fail "LANG=C: no English usage line"
# English help lines to look for: one sentence of every option's line.
english=("Show this help and exit." "Start on the first MIDI output" "Show the notes of a scale"
    "Pull each pitch towards" "Record everything sent" "Play in the tuning of a Scala"
    "Start with this base note" "Start on this MIDI channel" "Play from a MIDI keyboard"
    "Play with the computer's keys" "Start with Draw unticked" "Options:")
for line in "${english[@]}"; do
    grep -qF -- "$line" "$scratch/C" || fail "LANG=C: \"$line\" is missing"
done
for setting in LANG=en_US.UTF-8 LANG=POSIX "LANG=de_DE.UTF-8 LANGUAGE=en:de"; do
    # shellcheck disable=SC2086
    help_in $setting | cmp -s - "$scratch/C" || fail "$setting: not the English help"
done

declare -A usage=([ja_JP.UTF-8]="使い方: aerolyre" [de_DE.UTF-8]="Aufruf: aerolyre"
    [fr_FR.UTF-8]="Usage : aerolyre" [es_ES.UTF-8]="Uso: aerolyre")
for locale in "${!usage[@]}"; do
    help_in LANG="$locale" >"$scratch/$locale"
    grep -qF -- "${usage[$locale]}" "$scratch/$locale" || fail "LANG=$locale: no translated usage"
    for line in "${english[@]}"; do
        ! grep -qF -- "$line" "$scratch/$locale" || fail "LANG=$locale: \"$line\" stays English"
    done
    # Every option is there, and the values in the lines stay as they are.
    diff <(grep -oE '^  (-[a-z], )?--[a-z-]+' "$scratch/C") \
        <(grep -oE '^  (-[a-z], )?--[a-z-]+' "$scratch/$locale") >&2 ||
        fail "LANG=$locale: not the same options"
    grep -qF -- "C-chromatic" "$scratch/$locale" || fail "LANG=$locale: a value was translated"
done
# LANGUAGE goes before LANG.
help_in LANG=en_US.UTF-8 LANGUAGE=fr >"$scratch/LANGUAGE"
grep -qF "${usage[fr_FR.UTF-8]}" "$scratch/LANGUAGE" || fail "LANGUAGE=fr: not French"
echo "PASS: --help in C, English, Japanese, German, French and Spanish"

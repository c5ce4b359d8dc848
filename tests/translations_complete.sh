#!/usr/bin/env bash
# lupdate reads the sources into copies of the translations: a text of the code that a
# translation lacks (new, changed) or one that the code no longer has fails, so that no text
# reaches a player untranslated.
# Usage: translations_complete.sh LUPDATE
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
# shellcheck source-path=SCRIPTDIR
source "$root/scripts/lib.sh"
lupdate="$1"
start_scratch translations
languages=(ja de fr es)
copies=()
for language in "${languages[@]}"; do
    cp "$root/translations/aerolyre_$language.ts" "$scratch/"
    copies+=("$scratch/aerolyre_$language.ts")
done
# As docs/development.md gives it, and cmake/Translations.cmake's AEROLYRE_LUPDATE_OPTIONS.
"$lupdate" -silent -locations none -tr-function-alias QT_TR_NOOP+=OPTION_TEXT \
    "$root/src" -ts "${copies[@]}" 2>"$scratch/lupdate.log" ||
    fail "lupdate failed: $(cat "$scratch/lupdate.log")"
for copy in "${copies[@]}"; do
    grep -q '<message>' "$copy" || fail "$(basename "$copy") holds no message"
    if grep -n -B3 -E 'type="(unfinished|vanished|obsolete)"' "$copy" >"$scratch/bad"; then
        fail "$(basename "$copy") is not complete (update it, see docs/development.md):
$(cat "$scratch/bad")"
    fi
done
echo "PASS: ${languages[*]} translate every text"

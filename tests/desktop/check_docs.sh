#!/usr/bin/env bash
# Checks the manual page and the bash completion that the build writes from the option table
# against what the program's --help prints: the page's OPTIONS section, rendered, says what
# --help says of every option, word for word; groff renders the page without a warning; the
# completion offers every option, and for an option's value files or values the program takes.
# Usage: check_docs.sh PROGRAM MANUAL_PAGE_GZ BASH_COMPLETION
set -euo pipefail
# shellcheck source-path=SCRIPTDIR
source "$(dirname "$0")/lib.sh"
[[ $# -eq 3 ]] || fail "usage: $0 PROGRAM MANUAL_PAGE_GZ BASH_COMPLETION"
program="$1" page="$2" completion="$3"

need_tools groff:groff-base man:man-db gzip:gzip
for f in "$program" "$page" "$completion"; do
    [[ -f "$f" ]] || fail "missing $f"
done
program="$(realpath "$program")" completion="$(realpath "$completion")"
bash -n "$completion" || fail "the completion is no bash script"
start_scratch desktop
private_home
export LC_ALL=C.UTF-8

help="$(env -u DISPLAY JACK_NO_START_SERVER=1 "$program" --help)" || fail "--help failed: $help"
# The options block of --help (after "Options:", up to the empty line) on one line, the
# values' names without their <>.
options_help="$(sed -n '/^Options:$/,/^$/p' <<<"$help" | sed '1d' | sed -E 's/<([A-Z-]+)>/\1/g' |
    tr -s ' \n' '  ' | sed 's/^ //; s/ $//')"
[[ -n "$options_help" ]] || fail "--help lists no options: $help"
# Each option's names, one a line: -h, --help, ..., --port, ...
mapfile -t names < <(grep -oE '^  (-[a-z], )?--[a-z-]+' <<<"$help" | tr -d ' ' | tr ',' '\n')
mapfile -t valued < <(grep -oE '^  --[a-z-]+ <[A-Z-]+>' <<<"$help" | sed -E 's/^  (--[a-z-]+) <([A-Z-]+)>/\1 \2/')

# The page as it renders, every paragraph on one line (a huge line length breaks no line, so
# nothing is hyphenated), without bold or underlining; typographic dashes and quotes back to
# ASCII.
zcat "$page" >"$scratch/aerolyre.1" || fail "$page is not gzip"
groff -man -Tutf8 -ww -rLL=20000n -P-cbou "$scratch/aerolyre.1" >"$scratch/page.txt" \
    2>"$scratch/groff.log" || fail "groff failed: $(cat "$scratch/groff.log")"
[[ ! -s "$scratch/groff.log" ]] || fail "groff warns about the page: $(cat "$scratch/groff.log")"
sed -i 's/\xe2\x80\x90/-/g; s/\xe2\x88\x92/-/g; s/\xe2\x80\x99/'"'"'/g; s/\xe2\x80\x98/`/g' "$scratch/page.txt"
options_page="$(sed -n '/^OPTIONS$/,/^[A-Z]/p' "$scratch/page.txt" | sed '1d;$d' |
    tr -s ' \n' '  ' | sed 's/^ //; s/ $//')"
if [[ "$options_page" != "$options_help" ]]; then
    diff <(tr ' ' '\n' <<<"$options_help") <(tr ' ' '\n' <<<"$options_page") >&2 || true
    fail "the page's OPTIONS differ from --help (above: < --help, > the page)"
fi
synopsis="$(sed -n '/^SYNOPSIS$/,/^[A-Z]/p' "$scratch/page.txt" | sed -n 2p)"
[[ "$synopsis" == *" aerolyre ["* ]] || fail "the page has no SYNOPSIS: $synopsis"
for name in "${names[@]}"; do
    [[ "$synopsis" == *"[$name]"* || "$synopsis" == *"[$name "* || "$synopsis" == *" $name]"* ]] ||
        fail "the SYNOPSIS lacks $name: $synopsis"
done

# man as a user runs it: the page is found in the file, and groff through man warns of nothing.
MANWIDTH=80 man --warnings -l "$page" >"$scratch/man.txt" 2>"$scratch/man.log" ||
    fail "man -l failed: $(cat "$scratch/man.log")"
[[ ! -s "$scratch/man.log" ]] || fail "man -l warns about the page: $(cat "$scratch/man.log")"
grep -q 'aerolyre - continuous-pitch' "$scratch/man.txt" || fail "man -l shows no NAME line"

# complete WORD...: what the completion offers for the last word, one a line.
complete_words() {
    bash -c 'source "$1" || exit; shift; COMP_WORDS=("$@"); COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
             _aerolyre; [[ ${#COMPREPLY[@]} -eq 0 ]] || printf "%s\n" "${COMPREPLY[@]}"' _ "$completion" "$@"
}
offered="$(complete_words aerolyre - | sort)"
[[ "$offered" == "$(printf '%s\n' "${names[@]}" | sort)" ]] ||
    fail "the completion offers other options than --help lists: $(diff <(printf '%s\n' "${names[@]}" | sort) - <<<"$offered")"

# Values: a file's name as it is (a space in it), else the values offered, which the program
# must take; never an option.
# Values: a file's name as it is (a space in it), else the values offered, each of which the
# program must take (the k-th run takes each option's k-th value, round); never an option.
cd "$scratch"
touch "a take.mid"
offering=() runs=0
for entry in "${valued[@]}"; do
    name="${entry% *}" value_name="${entry#* }"
    mapfile -t values < <(complete_words aerolyre "$name" "")
    for value in "${values[@]}"; do
        [[ "$value" != -* ]] || fail "the completion offers the option $value as the value of $name"
    done
    if [[ "$value_name" == FILE ]]; then
        printf '%s\n' "${values[@]}" | grep -qx "a take.mid" ||
            fail "the completion offers no file for $name: ${values[*]}"
    elif ((${#values[@]} > 0)); then
        offering+=("$name")
        printf '%s\n' "${values[@]}" >"$scratch/values$name"
        ((runs = ${#values[@]} > runs ? ${#values[@]} : runs))
        [[ "$(complete_words aerolyre "$name" =)" == "$(printf '%s\n' "${values[@]}")" ]] ||
            fail "the completion of $name= differs from that of $name"
    fi
done
((runs > 0)) || fail "the completion offers no value of any option"
for ((k = 0; k < runs; k++)); do
    args=()
    for name in "${offering[@]}"; do
        mapfile -t values <"$scratch/values$name"
        args+=("$name" "${values[k % ${#values[@]}]}")
    done
    result="$(env -u DISPLAY JACK_NO_START_SERVER=1 "$program" "${args[@]}" --list-ports 2>&1)" ||
        fail "the program refuses values that the completion offers (${args[*]}): $result"
done
echo "the manual page and the completion document every option as --help does"

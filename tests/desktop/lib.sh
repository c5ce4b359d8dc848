# shellcheck shell=bash
# Helpers shared by the desktop integration test scripts (sourced, not run), on top of
# scripts/lib.sh (fail, need_tools, the scratch directory, Xvfb).
# shellcheck source-path=SCRIPTDIR
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/lib.sh"

# The tunings that ship with the program, one file name a line, as the source tree holds them.
shipped_tunings() {
    (cd "$(dirname "${BASH_SOURCE[0]}")/../../resources/tunings" && ls -- *.scl)
}

# The presets that ship with the program, one file name a line, as the source tree holds them.
shipped_presets() {
    (cd "$(dirname "${BASH_SOURCE[0]}")/../../resources/presets" && ls -- *.conf)
}

# Fails unless the program $1 finds the shipped presets beside it: its --help names each one
# among those for --preset.
check_program_finds_presets() {
    local help name
    help="$(env -u DISPLAY JACK_NO_START_SERVER=1 "$1" --help)" ||
        fail "$1 --help failed: $help"
    help="$(tr '\n' ' ' <<<"$help")"
    help="${help#*The presets that ship with the program, for --preset: }"
    help="${help%%.*}"
    while read -r name; do
        [[ ", $help," == *", $name,"* ]] ||
            fail "$1 does not find the preset $name; it names: $help"
    done < <(cd "$(dirname "${BASH_SOURCE[0]}")/../../resources/presets" &&
        sed -n 's/^name=//p' -- *.conf)
}

# Fails unless the program $1 finds the shipped tunings in the folder $2 beside it: its --help
# names that folder and every tuning.
check_program_finds_tunings() {
    local help names
    help="$(env -u DISPLAY JACK_NO_START_SERVER=1 "$1" --help)" ||
        fail "$1 --help failed: $help"
    help="$(tr '\n' ' ' <<<"$help")"
    names="$(shipped_tunings | paste -sd, | sed 's/,/, /g')"
    [[ $help == *"The tunings that ship with the program, for --tuning, are in $2: $names."* ]] ||
        fail "$1 does not find its tunings in $2: $(grep -i tuning <<<"$help")"
}

# Prints the value of KEY in the [Desktop Entry] group of a .desktop file.
desktop_value() {
    sed -n '/^\[Desktop Entry\]/,/^\[/{s/^'"$2"'=//p}' "$1" | head -n 1
}

# Prints the text of an XPath in an XML file.
xml_value() {
    xmllint --xpath "string($2)" "$1"
}

# Points HOME and the XDG folders into $scratch (start_scratch first), so that the tools a
# test runs (lintian, man, the program) neither read nor write the real home.
private_home() {
    export HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/config" XDG_CACHE_HOME="$scratch/cache" \
        XDG_DATA_HOME="$scratch/data"
    mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_DATA_HOME" ||
        fail "cannot make a private home in $scratch"
}

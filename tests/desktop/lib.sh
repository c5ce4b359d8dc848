# shellcheck shell=bash
# Helpers shared by the desktop integration test scripts (sourced, not run).

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

need_tool() {
    command -v "$1" >/dev/null || fail "'$1' is not installed (Debian package $2)"
}

# Makes a private scratch directory in $scratch, removed when the script exits.
make_scratch() {
    scratch="$(mktemp -d "${TMPDIR:-/tmp}/aerolyre-desktop.XXXXXX")" ||
        fail "cannot create a scratch directory"
    trap 'rm -rf "$scratch"' EXIT
}

# Prints the value of KEY in the [Desktop Entry] group of a .desktop file.
desktop_value() {
    sed -n '/^\[Desktop Entry\]/,/^\[/{s/^'"$2"'=//p}' "$1" | head -n 1
}

# Prints the text of an XPath in an XML file.
xml_value() {
    xmllint --xpath "string($2)" "$1"
}

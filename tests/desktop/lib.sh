# shellcheck shell=bash
# Helpers shared by the desktop integration test scripts (sourced, not run), on top of
# scripts/lib.sh (fail, need_tools, the scratch directory, Xvfb).
# shellcheck source-path=SCRIPTDIR
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/lib.sh"

# Prints the value of KEY in the [Desktop Entry] group of a .desktop file.
desktop_value() {
    sed -n '/^\[Desktop Entry\]/,/^\[/{s/^'"$2"'=//p}' "$1" | head -n 1
}

# Prints the text of an XPath in an XML file.
xml_value() {
    xmllint --xpath "string($2)" "$1"
}

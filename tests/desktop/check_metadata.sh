#!/usr/bin/env bash
# Validates the launcher and the AppStream metainfo, and checks that the launcher, the
# metainfo, the icon and the program agree on the application id, binary and version.
# Usage: check_metadata.sh RESOURCES_DIR APP_ID VERSION BINARY
set -euo pipefail
# shellcheck source-path=SCRIPTDIR
source "$(dirname "$0")/lib.sh"
[[ $# -eq 4 ]] || fail "usage: $0 RESOURCES_DIR APP_ID VERSION BINARY"
res="$1" id="$2" version="$3" binary="$4"
desktop="$res/$id.desktop"
metainfo="$res/$id.metainfo.xml"
icon="$res/$id.svg"

need_tools desktop-file-validate:desktop-file-utils appstreamcli:appstream xmllint:libxml2-utils
for f in "$desktop" "$metainfo" "$icon"; do
    [[ -f "$f" ]] || fail "missing $f"
done

# desktop-file-validate exits 0 on warnings and hints; any remark fails here.
report="$(desktop-file-validate "$desktop" 2>&1)" || fail "desktop-file-validate: $report"
[[ -z "$report" ]] || fail "desktop-file-validate has remarks: $report"

# --strict fails on warnings and infos too; pedantic hints are shown but pass (the only one
# is the upper-case letter of the reverse-DNS id, which the desktop file name shares).
appstreamcli validate --no-net --strict --pedantic "$metainfo" ||
    fail "appstreamcli validate failed on $metainfo"

xmllint --noout "$icon" || fail "the icon is not well-formed XML"
[[ "$(xml_value "$icon" '/*[local-name()="svg"]/@viewBox')" == "0 0 128 128" ]] ||
    fail "the icon is not a square 128 x 128 SVG"

check() { # what actual expected
    [[ "$2" == "$3" ]] || fail "$1 is '$2', expected '$3'"
}
check "metainfo id" "$(xml_value "$metainfo" /component/id)" "$id"
check "metainfo launchable" "$(xml_value "$metainfo" '/component/launchable[@type="desktop-id"]')" \
    "$id.desktop"
check "metainfo binary" "$(xml_value "$metainfo" /component/provides/binary)" "$binary"
check "metainfo newest release" "$(xml_value "$metainfo" '/component/releases/release[1]/@version')" \
    "$version"
check "launcher Icon" "$(desktop_value "$desktop" Icon)" "$id"
check "launcher Exec" "$(desktop_value "$desktop" Exec)" "$binary"
check "launcher TryExec" "$(desktop_value "$desktop" TryExec)" "$binary"
for category in Audio Midi; do
    [[ ";$(desktop_value "$desktop" Categories)" == *";$category;"* ]] ||
        fail "the launcher is not in category $category"
    [[ "$(xml_value "$metainfo" "count(/component/categories/category[.='$category'])")" == 1 ]] ||
        fail "the metainfo is not in category $category"
done
check "launcher Name" "$(desktop_value "$desktop" Name)" "$(xml_value "$metainfo" /component/name)"
echo "launcher, metainfo and icon are valid and agree"

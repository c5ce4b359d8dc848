#!/usr/bin/env bash
# Installs a build tree the way a distribution does (DESTDIR, prefix /usr) and checks that
# the program, the launcher, the metainfo and the icon land in the standard places, that the
# shipped tunings and presets land where the installed program finds them, that the tree passes
# AppStream's tree validation, and that a software catalog composed from it holds the
# application with its icon.
# Usage: check_install.sh BUILD_DIR APP_ID BINARY|-
#   BINARY is the program's file name, or - while the build has no program.
set -euo pipefail
# shellcheck source-path=SCRIPTDIR
source "$(dirname "$0")/lib.sh"
[[ $# -eq 3 ]] || fail "usage: $0 BUILD_DIR APP_ID BINARY|-"
build="$1" id="$2" binary="$3"

need_tools appstreamcli:appstream
[[ -x /usr/libexec/appstreamcli-compose ]] || fail "appstreamcli compose is not installed (Debian package appstream-compose)"
start_scratch desktop
root="$scratch/root"

DESTDIR="$root" cmake --install "$build" --prefix /usr >"$scratch/install.log" 2>&1 ||
    fail "cmake --install failed: $(cat "$scratch/install.log")"

for f in share/applications/$id.desktop share/metainfo/$id.metainfo.xml \
    share/icons/hicolor/scalable/apps/$id.svg share/man/man1/aerolyre.1.gz \
    share/bash-completion/completions/aerolyre; do
    [[ -f "$root/usr/$f" ]] || fail "not installed: /usr/$f"
done
while read -r tuning; do
    [[ -f "$root/usr/share/aerolyre/tunings/$tuning" ]] ||
        fail "not installed: /usr/share/aerolyre/tunings/$tuning"
done < <(shipped_tunings)
while read -r preset; do
    [[ -f "$root/usr/share/aerolyre/presets/$preset" ]] ||
        fail "not installed: /usr/share/aerolyre/presets/$preset"
done < <(shipped_presets)
if [[ "$binary" != - ]]; then
    [[ -x "$root/usr/bin/$binary" ]] || fail "not installed: /usr/bin/$binary"
    check_program_finds_tunings "$root/usr/bin/$binary" "$root/usr/share/aerolyre/tunings"
    check_program_finds_presets "$root/usr/bin/$binary"
    exec_name="$(desktop_value "$root/usr/share/applications/$id.desktop" Exec)"
    [[ -x "$root/usr/bin/${exec_name%% *}" ]] ||
        fail "the launcher runs '$exec_name', which is not installed in /usr/bin"
fi

appstreamcli validate-tree --no-net --strict "$root" || fail "appstreamcli validate-tree failed"

# A software centre's view: compose a catalog from the tree; the icon must be found and
# rendered.
catalog="$scratch/catalog"
appstreamcli compose --no-net --no-color --origin=aerolyre --result-root="$catalog" "$root" ||
    fail "appstreamcli compose failed"
xml="$catalog/usr/share/swcatalog/xml/aerolyre.xml.gz"
[[ -f "$xml" ]] || fail "compose wrote no catalog"
zcat "$xml" | grep -q "<id>$id</id>" || fail "the catalog does not list $id"
zcat "$xml" | grep -q "<icon type=\"stock\">$id</icon>" || fail "the catalog has no icon for $id"
for size in 48x48 64x64 128x128; do
    png="$catalog/usr/share/swcatalog/icons/aerolyre/$size/$id.png"
    [[ "$(head -c 8 "$png" 2>/dev/null | od -An -tx1 | tr -d ' \n')" == 89504e470d0a1a0a ]] ||
        fail "compose rendered no $size icon"
done
echo "installed tree is complete and valid"

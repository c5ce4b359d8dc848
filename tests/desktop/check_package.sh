#!/usr/bin/env bash
# Checks the Debian package that build_package.sh made: its control fields, its declared
# dependencies (and that this Debian system satisfies them), and its files.
# Usage: check_package.sh OUT_DIR APP_ID VERSION BINARY|-
#   BINARY is the program's file name, or - while the build has no program.
set -euo pipefail
# shellcheck source-path=SCRIPTDIR
source "$(dirname "$0")/lib.sh"
[[ $# -eq 4 ]] || fail "usage: $0 OUT_DIR APP_ID VERSION BINARY|-"
out="$1" id="$2" version="$3" binary="$4"

need_tools dpkg-deb:dpkg dpkg-checkbuilddeps:dpkg-dev
arch="$(dpkg --print-architecture)"
deb="$out/aerolyre_${version}_${arch}.deb"
[[ -f "$deb" ]] || fail "no package $deb"
dpkg-deb --info "$deb" >/dev/null || fail "dpkg-deb cannot read $deb"

field() { dpkg-deb --field "$deb" "$1"; }
check() { # field expected
    [[ "$(field "$1")" == "$2" ]] || fail "$1 is '$(field "$1")', expected '$2'"
}
check Package aerolyre
check Version "$version"
check Architecture "$arch"
check Section sound

depends="$(field Depends)"
# The SoundFont is not a library, and FluidSynth is opened at run time: both have to be
# declared by hand.
[[ ", $depends," == *", timgm6mb-soundfont | fluid-soundfont-gm,"* ]] ||
    fail "Depends does not name the SoundFont: '$depends'"
[[ ", $depends," == *", libfluidsynth3,"* ]] || fail "Depends does not name libfluidsynth3: '$depends'"
if [[ "$binary" != - ]]; then
    # dpkg-shlibdeps adds the packages of the libraries the program links.
    for lib in libc6 libqt6widgets6 libqt6gui6 libqt6core6 librtmidi6; do
        [[ ", $depends" == *", $lib "* || ", $depends," == *", $lib,"* ]] ||
            fail "Depends does not name $lib: '$depends'"
    done
fi

# Every dependency must be a real package that this Debian system can satisfy.
start_scratch desktop
printf 'Source: aerolyre\n\nPackage: aerolyre\nArchitecture: any\n' >"$scratch/control"
dpkg-checkbuilddeps -d "$depends" -c '' "$scratch/control" ||
    fail "this system does not satisfy the package's Depends: '$depends'"

dpkg-deb --contents "$deb" >"$scratch/contents" || fail "dpkg-deb cannot list $deb"
has_file() { # mode-prefix path
    grep -Eq "^$1 .* \./usr/$2\$" "$scratch/contents" || fail "the package lacks /usr/$2 ($1)"
}
has_file '-rw-r--r--' "share/applications/$id.desktop"
has_file '-rw-r--r--' "share/metainfo/$id.metainfo.xml"
has_file '-rw-r--r--' "share/icons/hicolor/scalable/apps/$id.svg"
has_file '-rw-r--r--' "share/man/man1/aerolyre.1.gz"
has_file '-rw-r--r--' "share/bash-completion/completions/aerolyre"
has_file '-rw-r--r--' "share/doc/aerolyre/copyright"
has_file '-rw-r--r--' "share/doc/aerolyre/changelog.gz"
while read -r tuning; do
    has_file '-rw-r--r--' "share/aerolyre/tunings/$tuning"
done < <(shipped_tunings)
while read -r preset; do
    has_file '-rw-r--r--' "share/aerolyre/presets/$preset"
done < <(shipped_presets)
if [[ "$binary" != - ]]; then
    has_file '-rwxr-xr-x' "bin/$binary"
fi
# The changelog's newest entry is this version, by the same maintainer.
dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/doc/aerolyre/changelog.gz >"$scratch/changelog.gz" ||
    fail "cannot read the changelog from $deb"
gzip -dc "$scratch/changelog.gz" >"$scratch/changelog" || fail "the changelog is not gzip"
changes() { dpkg-parsechangelog -l "$scratch/changelog" -S "$1"; }
[[ "$(changes Version)" == "$version" ]] ||
    fail "the changelog's newest entry is $(changes Version), the package $version"
[[ "$(changes Maintainer)" == "$(field Maintainer)" ]] ||
    fail "the changelog's newest entry is by $(changes Maintainer), the package's Maintainer $(field Maintainer)"
outside="$(awk '{print $NF}' "$scratch/contents" | grep -Ev '^\./(usr/.*)?$' || true)"
[[ -z "$outside" ]] || fail "the package installs outside /usr: $outside"
echo "package $deb is complete"

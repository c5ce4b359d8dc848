#!/usr/bin/env bash
# Runs lintian, Debian's package checker, on the package that build_package.sh made: it must
# report no error and no warning (informational tags may stay).
# Usage: check_lintian.sh OUT_DIR VERSION
set -euo pipefail
# shellcheck source-path=SCRIPTDIR
source "$(dirname "$0")/lib.sh"
[[ $# -eq 2 ]] || fail "usage: $0 OUT_DIR VERSION"
out="$1" version="$2"

need_tools lintian:lintian dpkg:dpkg
deb="$out/aerolyre_${version}_$(dpkg --print-architecture).deb"
[[ -f "$deb" ]] || fail "no package $deb"
start_scratch desktop
private_home

# --no-cfg: no lintianrc of this system or user changes what is reported.
status=0
lintian --no-cfg --fail-on none --display-info "$deb" >"$scratch/lintian.log" 2>&1 || status=$?
[[ $status -eq 0 ]] || fail "lintian failed with status $status: $(cat "$scratch/lintian.log")"
if grep -Eq '^[EW]: ' "$scratch/lintian.log"; then
    fail "lintian reports errors or warnings:
$(grep -E '^[EW]: ' "$scratch/lintian.log")"
fi
grep -E '^[IP]: ' "$scratch/lintian.log" || true
echo "lintian reports no error and no warning on $deb"

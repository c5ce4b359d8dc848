#!/usr/bin/env bash
# Builds the Debian package of a build tree with CPack into OUT_DIR (emptied first).
# Usage: build_package.sh BUILD_DIR OUT_DIR
set -euo pipefail
# shellcheck source-path=SCRIPTDIR
source "$(dirname "$0")/lib.sh"
[[ $# -eq 2 ]] || fail "usage: $0 BUILD_DIR OUT_DIR"
build="$1" out="$2"

need_tools cpack:cmake dpkg-shlibdeps:dpkg-dev
[[ -f "$build/CPackConfig.cmake" ]] || fail "no CPack configuration in $build"
rm -rf "$out"
mkdir -p "$out"
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$out" >"$out/cpack.log" 2>&1 ||
    fail "cpack failed: $(cat "$out/cpack.log")"
debs=("$out"/*.deb)
[[ ${#debs[@]} -eq 1 && -f "${debs[0]}" ]] || fail "cpack made no single .deb in $out"
echo "built ${debs[0]}"

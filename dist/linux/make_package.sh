#!/usr/bin/env bash
# Makes the Debian package of a build into an emptied folder and checks what it declares:
#   make_package.sh <build dir> <output folder>
set -euo pipefail
build=$1 out=$2
fail() { echo "FAIL: $*" >&2; exit 1; }
rm -rf "$out"
mkdir -p "$out"
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$out" > "$out/cpack.log" 2>&1 || { cat "$out/cpack.log" >&2; fail "cpack failed"; }
rm -rf "$out/_CPack_Packages"
debs=("$out"/sonvira_*.deb)
[ ${#debs[@]} = 1 ] && [ -f "${debs[0]}" ] || fail "cpack made no single sonvira_*.deb"
deb=${debs[0]}
[ "$(dpkg-deb --field "$deb" Package)" = sonvira ] || fail "the package is not named sonvira"
[[ "$(dpkg-deb --field "$deb" Depends)" == *libmpv2* ]] || fail "the package does not depend on libmpv2"
contents=$(dpkg-deb --contents "$deb")
grep -qE '^-rwx.* \./usr/bin/sonvira$' <<< "$contents" || fail "the package carries no executable /usr/bin/sonvira"
echo "package: $(basename "$deb"), $(stat -c %s "$deb") bytes"

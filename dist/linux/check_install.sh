#!/usr/bin/env bash
# Installs the build into a staging folder and checks the tree a package would carry:
#   check_install.sh <build dir> <app id> <icon size>...
set -euo pipefail
build=$1 app_id=$2
shift 2
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
DESTDIR="$stage" cmake --install "$build" --prefix /usr > /dev/null
root=$stage/usr
fail() { echo "FAIL: $*" >&2; exit 1; }

expected=(bin/sonvira
          "share/applications/$app_id.desktop"
          "share/metainfo/$app_id.metainfo.xml"
          "share/icons/hicolor/scalable/apps/$app_id.svg"
          share/doc/sonvira/copyright)
for size in "$@"; do expected+=("share/icons/hicolor/${size}x${size}/apps/$app_id.png"); done

# Exactly these files, nothing more (no tests, tools or libraries leak into the package).
diff <(printf '%s\n' "${expected[@]}" | sort) <(cd "$root" && find . -type f -printf '%P\n' | sort) ||
    fail "the installed files differ from the expected ones"
[ -x "$root/bin/sonvira" ] || fail "bin/sonvira is not executable"

# Each PNG is the size its folder names (width and height from the IHDR chunk).
for size in "$@"; do
    png=$root/share/icons/hicolor/${size}x${size}/apps/$app_id.png
    read -r w h < <(od -An -tu1 -j16 -N8 "$png" |
        awk '{ print $1*16777216 + $2*65536 + $3*256 + $4, $5*16777216 + $6*65536 + $7*256 + $8 }')
    [ "$w" = "$size" ] && [ "$h" = "$size" ] || fail "$png is ${w}x${h}, not ${size}x${size}"
done
grep -q '<svg ' "$root/share/icons/hicolor/scalable/apps/$app_id.svg" || fail "the scalable icon is no SVG"

entry=$root/share/applications/$app_id.desktop
desktop-file-validate "$entry" || fail "desktop-file-validate rejects $entry"
grep -qx "Icon=$app_id" "$entry" || fail "the entry's icon is not $app_id"
grep -qE '^Exec=sonvira %[UF]$' "$entry" || fail "the entry does not run the installed binary with its arguments"
grep -qE '^MimeType=(.*;)?x-scheme-handler/sonvira;' "$entry" || fail "the entry does not handle sonvira links"

appstreamcli validate --no-net "$root/share/metainfo/$app_id.metainfo.xml" ||
    fail "appstreamcli rejects the metainfo"
echo "install tree of $app_id: ${#expected[@]} files, all valid"

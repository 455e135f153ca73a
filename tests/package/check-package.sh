#!/usr/bin/env bash
# check-package.sh BUILD_DIR SOURCE_DIR
# Builds the Debian package from the build folder with cpack and checks it:
# its dependencies are exactly the runtime packages the program needs, it holds
# the program with every sound file beside it, the launcher, the icon at every
# size, the desktop entry, the AppStream data, the manual page and the
# copyright and changelog files; the validators accept the desktop entry and
# the AppStream data, and lintian the package.
set -euo pipefail
build=$1
source=$2
work=$(mktemp -d /tmp/kelvaro-package.XXXXXX)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

cpack -G DEB -B "$work" --config "$build/CPackConfig.cmake" >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log" >&2; exit 1; }
debs=("$work"/kelvaro_*_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || { echo "FAIL: no single kelvaro_*.deb" >&2; exit 1; }
deb=${debs[0]}
echo "package: $(basename "$deb")"

# The linked libraries (Qt, libxcb, the C and C++ runtimes), the two the
# program opens at run time (libmpg123, libpulse), the three fonts and Qt's
# translations; nothing for building.
expected="fonts-dejavu-core fonts-hosny-amiri fonts-noto-core libc6 libgcc-s1 libmpg123-0 libpulse0 libqt6core6
libqt6gui6 libqt6svg6 libqt6widgets6 libstdc++6 libxcb1 qt6-translations-l10n"
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
names=$(echo "$depends" | tr ',' '\n' | sed -e 's/(.*)//' -e 's/[[:space:]]//g' | sort | tr '\n' ' ')
wanted=$(echo $expected | tr ' ' '\n' | sort | tr '\n' ' ')
[ "$names" = "$wanted" ] || fail "depends on [$names], expected [$wanted]"
[ "$(dpkg-deb -f "$deb" Package)" = kelvaro ] || fail "package name"
[ "$(dpkg-deb -f "$deb" Architecture)" = "$(dpkg --print-architecture)" ] || fail "architecture"

dpkg-deb -c "$deb" | awk '{print $6 ($7 ? " " $7 " " $8 : "")}' | sed 's|^\./|/|' >"$work/files"
has() { grep -qxF -- "$1" "$work/files" || fail "missing $1"; }
has "/usr/bin/kelvaro -> ../lib/kelvaro/kelvaro"
has /usr/lib/kelvaro/kelvaro
# The sound files, from the program's one list of cues.
sound_files=()
while read -r purpose file; do
    [[ -z $purpose || $purpose == \#* ]] && continue
    sound_files+=("$file")
done <"$source/common/sound/cues.txt"
[ ${#sound_files[@]} -gt 0 ] || fail "no cues in $source/common/sound/cues.txt"
for file in "${sound_files[@]}"; do has "/usr/lib/kelvaro/$file"; done
for size in 16 22 24 32 48 64 128 256; do
    has "/usr/share/icons/hicolor/${size}x${size}/apps/org.kelvaro.Kelvaro.png"
done
has /usr/share/icons/hicolor/scalable/apps/org.kelvaro.Kelvaro.svg
has /usr/share/applications/org.kelvaro.Kelvaro.desktop
has /usr/share/metainfo/org.kelvaro.Kelvaro.metainfo.xml
has /usr/share/man/man1/kelvaro.1.gz
has /usr/share/doc/kelvaro/copyright
has /usr/share/doc/kelvaro/changelog.gz
# Debian's own checks of a package: policy, file places, the changelog, the copyright.
lintian --fail-on error,warning "$deb" 2> >(grep -v 'root privileges' >&2) || fail "lintian"

root=$work/root
dpkg-deb -x "$deb" "$root"
desktop-file-validate "$root/usr/share/applications/org.kelvaro.Kelvaro.desktop" ||
    fail "desktop-file-validate"
appstreamcli validate --no-net "$root/usr/share/metainfo/org.kelvaro.Kelvaro.metainfo.xml" ||
    fail "appstreamcli validate"
for relative in "${sound_files[@]}"; do
    cmp -s "$source/assets/sounds/$relative" "$root/usr/lib/kelvaro/$relative" || fail "sound $relative differs"
done
for size in 16 22 24 32 48 64 128 256; do
    cmp -s "$source/assets/pictures/icon/kelvaro-$size.png" \
        "$root/usr/share/icons/hicolor/${size}x${size}/apps/org.kelvaro.Kelvaro.png" ||
        fail "icon $size differs"
done
missing=$(ldd "$root/usr/lib/kelvaro/kelvaro" | grep -c 'not found' || true)
[ "$missing" -eq 0 ] || fail "$missing libraries not found"
# The sound libraries are opened once the splash is up, never loaded before main().
needed=$(readelf -d "$root/usr/lib/kelvaro/kelvaro" | awk '/\(NEEDED\)/ { print $NF }' | tr -d '[]')
echo "NEEDED: $(echo $needed)"
grep -q '^libQt6Widgets\.so' <<<"$needed" || fail "no NEEDED entries read"
! grep -E '^lib(pulse|mpg123)' <<<"$needed" || fail "the program links the sound libraries"

[ $failures -eq 0 ] || exit 1
echo "package checked"

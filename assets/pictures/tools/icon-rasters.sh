#!/bin/sh
# icon-rasters.sh: renders the window icon from its vector sources into the
# PNG files in ../icon, one for each size a desktop asks for. The 16-pixel
# icon has a source of its own, simplified for so few pixels; the larger ones
# come from icon.svg. Run it after changing either source and commit the PNGs.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
bin=${TMPDIR:-/tmp}/kelvaro-picture-tools
mkdir -p "$bin" "$here/../icon"
[ -x "$bin/render" ] || g++ -std=c++20 -fPIC "$here/render.cpp" -o "$bin/render" \
    $(pkg-config --cflags --libs Qt6Gui Qt6Svg)
export QT_QPA_PLATFORM=offscreen
for size in 16 22 24 32 48 64 128 256; do
    source=icon.svg
    [ "$size" -gt 16 ] || source=icon-16.svg
    "$bin/render" "$here/../$source" "${size}x${size}" "$here/../icon/kelvaro-$size.png" >/dev/null
done

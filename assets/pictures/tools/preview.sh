#!/bin/sh
# preview.sh NAME WxH [BACKGROUND]: renders NAME.svg with Qt's SVG renderer at
# its size and at twice its size into /tmp/pictures-preview, for looking at.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
bin=${TMPDIR:-/tmp}/kelvaro-picture-tools
mkdir -p "$bin" /tmp/pictures-preview
[ -x "$bin/render" ] || g++ -std=c++20 -fPIC "$here/render.cpp" -o "$bin/render" \
    $(pkg-config --cflags --libs Qt6Gui Qt6Svg)
export QT_QPA_PLATFORM=offscreen
n=$1; s=$2; w=${s%x*}; h=${s#*x}; bg=${3:-}
"$bin/render" "$here/../$n.svg" "${w}x${h}" "/tmp/pictures-preview/$n-${w}x${h}.png" $bg
"$bin/render" "$here/../$n.svg" "$((w*2))x$((h*2))" "/tmp/pictures-preview/$n-$((w*2))x$((h*2)).png" $bg

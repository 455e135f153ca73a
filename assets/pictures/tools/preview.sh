#!/bin/sh
# preview.sh name WxH [bg]  -> renders target size and 2x
export QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=/tmp/runtime-root
n=$1; s=$2; w=${s%x*}; h=${s#*x}; bg=${3:-}
/tmp/tools/render /work/main/assets/pictures/$n.svg ${w}x${h} /tmp/pictures-preview/$n-${w}x${h}.png $bg
/tmp/tools/render /work/main/assets/pictures/$n.svg $((w*2))x$((h*2)) /tmp/pictures-preview/$n-$((w*2))x$((h*2)).png $bg

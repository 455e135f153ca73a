#!/usr/bin/env bash
# weston-native.sh PROGRAM SHOT_DIR
# Inside weston-session.sh: runs PROGRAM natively on Wayland, as a user does
# who asks for it with QT_QPA_PLATFORM=wayland, and checks that it comes up
# (the splash, then the main menu, each drawn on the screen as weston's
# screenshooter reads it), keeps running, reports no fault, and ends on the
# terminate signal without a crash. The shots go to SHOT_DIR as
# weston-native-*.png.
set -euo pipefail
program=$1
shots=$2
mkdir -p "$shots"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# shot NAME: the whole screen as weston draws it, saved as SHOT_DIR/weston-native-NAME.png.
shot() {
    rm -f "$work"/wayland-screenshot*.png
    (cd "$work" && weston-screenshooter) >/dev/null
    mv "$work"/wayland-screenshot*.png "$shots/weston-native-$1.png"
}
# pixels_differing A B: how many pixels of the two shots differ.
pixels_differing() {
    local count
    count=$(compare -metric AE "$shots/weston-native-$1.png" "$shots/weston-native-$2.png" \
        null: 2>&1 | sed 's/ .*//') || true
    printf '%.0f' "$count"
}
check() {
    if ! eval "$1"; then
        echo "weston-native.sh: FAIL: $2" >&2
        echo "--- the program's output:" >&2
        cat "$work/program.err" >&2
        exit 1
    fi
}

# The empty desktop, once weston's shell has drawn its background and panel.
for _ in $(seq 50); do
    shot desktop
    [ "$(convert "$shots/weston-native-desktop.png" -format %k info:)" -gt 1 ] && break
    sleep 0.2
done
QT_QPA_PLATFORM=wayland "$program" >"$work/program.out" 2>"$work/program.err" &
pid=$!
sleep 3
shot splash
sleep 7 # the splash stands 6 s
shot menu
check 'kill -0 $pid 2>/dev/null' "the program ended by itself"

splash=$(pixels_differing desktop splash)
menu=$(pixels_differing desktop menu)
changed=$(pixels_differing splash menu)
echo "pixels changed: splash $splash, menu $menu over the empty desktop; $changed from splash to menu"
# A window of the menu's size covers some 360000 pixels; the splash a little less.
check '[ "$splash" -gt 100000 ]' "no splash on the screen"
check '[ "$menu" -gt 100000 ]' "no main menu on the screen"
check '[ "$changed" -gt 100000 ]' "the menu did not follow the splash"

kill -TERM $pid
status=0
wait $pid || status=$?
echo "the program ended with status $status on SIGTERM"
# Ended by the signal (128 + 15), not by a crash or an abort.
check '[ "$status" = 143 ] || [ "$status" = 0 ]' "the program did not end cleanly (status $status)"
check '! grep -Eiq "fatal|critical|abort|segmentation|assert|protocol error|error" "$work/program.err"' \
    "the program reported a fault"
echo "--- the program's output:"
cat "$work/program.err"

#!/usr/bin/env bash
# weston-native.sh PROGRAM SHOT_DIR
# Inside weston-session.sh: runs PROGRAM natively on Wayland, as a user does
# who asks for it with QT_QPA_PLATFORM=wayland, and checks that it comes up
# (the splash, then the main menu, each drawn on the screen as weston's
# screenshooter reads it), that a screen opens from the menu and is left by
# its back button, and that the program ends through its exit confirmation
# with status 0, reporting no fault. A Wayland compositor takes no input from
# another client, so the menu's commands and the buttons are pressed through
# the accessibility bus, as a screen reader's user presses them. The shots go
# to SHOT_DIR as weston-native-*.png.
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
# pixels_differing A B: how many pixels of the two shots differ by more than
# 10% (the desktop fades in as weston starts).
pixels_differing() {
    local count
    count=$(compare -fuzz 10% -metric AE "$shots/weston-native-$1.png" "$shots/weston-native-$2.png" \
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
    [ "$(convert "$shots/weston-native-desktop.png" -format %k info:)" -gt 100 ] && break
    sleep 0.2
done
# The accessibility bus, up before the program, which looks for it as it starts.
a11y=$(gdbus call --session --dest org.a11y.Bus --object-path /org/a11y/bus \
    --method org.a11y.Bus.GetAddress | sed "s/^('\(.*\)',)$/\1/")
app=
atspi() { gdbus call --address "$a11y" --dest "$app" --object-path "$@"; }
# find ROLE NAME [FROM]: the path of the first object under FROM (the
# program's root) with that role and exactly that name; the objects exist
# only once they are asked for, so the tree is walked from the top.
find() {
    local from=${3:-/org/a11y/atspi/accessible/root} child
    if [ "$(atspi "$from" --method org.a11y.atspi.Accessible.GetRoleName)" = "('$1',)" ] &&
        [ "$(atspi "$from" --method org.freedesktop.DBus.Properties.Get \
            org.a11y.atspi.Accessible Name)" = "(<'$2'>,)" ]; then
        echo "$from"
        return 0
    fi
    for child in $(atspi "$from" --method org.a11y.atspi.Accessible.GetChildren |
        grep -o "/org/a11y/atspi/accessible/[0-9a-z]*"); do
        find "$1" "$2" "$child" && return 0
    done
    return 1
}
# press ROLE NAME: its first action (click, trigger), without waiting for the
# answer: a command that opens a modal window answers only once it closes.
press() {
    local path
    path=$(find "$1" "$2") || check false "no $1 named '$2'"
    atspi "$path" --method org.a11y.atspi.Action.DoAction 0 >/dev/null 2>&1 &
}
# wait_for ROLE NAME [SECONDS]: waits for it, up to 5 s unless told.
wait_for() {
    for _ in $(seq $((${3:-5} * 5))); do
        find "$1" "$2" >/dev/null && return 0
        sleep 0.2
    done
    return 1
}

# gdbus writes the left-to-right mark that leads a screen's title as \u200e.
blanks() { printf "%${1}s" ""; }

QT_QPA_PLATFORM=wayland QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$program" \
    >"$work/program.out" 2>"$work/program.err" &
pid=$!
for _ in $(seq 100); do
    app=$(gdbus call --address "$a11y" --dest org.a11y.atspi.Registry \
        --object-path /org/a11y/atspi/accessible/root --method org.a11y.atspi.Accessible.GetChildren |
        grep -o "':[0-9.]*'" | head -1 | tr -d "'") || true
    [ -n "$app" ] && break
    sleep 0.2
done
check '[ -n "$app" ]' "the program did not join the accessibility bus"
# The splash, then the main menu (the splash stands 6 s): each must change a
# good share of the screen (a window of the menu's size covers some 360000
# pixels, the splash a little less), within 15 s.
# shot_until NAME THAN: takes shots as NAME until one differs from the shot
# THAN in more than 100000 pixels; false when none did within 15 s.
shot_until() {
    for _ in $(seq 30); do
        shot "$1"
        [ "$(pixels_differing "$2" "$1")" -gt 100000 ] && return 0
        sleep 0.5
    done
    return 1
}
check 'shot_until splash desktop' "no splash on the screen"
sleep 1
shot splash # drawn whole
check 'wait_for frame "$(blanks 64)Kelvaro" 15' "no main menu came"
check 'shot_until menu splash' "no main menu on the screen in place of the splash"
sleep 1
shot menu
check 'kill -0 $pid 2>/dev/null' "the program ended by itself"
echo "pixels changed: splash $(pixels_differing desktop splash), menu" \
    "$(pixels_differing desktop menu) over the empty desktop;" \
    "$(pixels_differing splash menu) from splash to menu"

counting="\\u200e$(blanks 81)تعلم الأعداد"
press "menu item" "تعلم الأعداد"
check 'wait_for dialog "$counting"' "the counting screen did not open"
sleep 1
shot counting
press "push button" "رجــــــــوع"
gone() {
    for _ in $(seq 25); do
        find "$1" "$2" >/dev/null || return 0
        sleep 0.2
    done
    return 1
}
check 'gone dialog "$counting"' "the counting screen did not close"

press "menu item" "خـــــروج"
check 'wait_for "alert message" Kelvaro' "no exit confirmation came"
sleep 1
shot exit-confirmation
press "push button" "نعم"
status=timeout
for _ in $(seq 50); do
    if ! kill -0 $pid 2>/dev/null; then
        status=0
        wait $pid || status=$?
        break
    fi
    sleep 0.1
done
echo "the program ended with status $status"
check '[ "$status" = 0 ]' "the program did not end cleanly on the exit confirmation (status $status)"
check '! grep -Eiq "fatal|critical|abort|segmentation|assert|protocol error|error" "$work/program.err"' \
    "the program reported a fault"
echo "--- the program's output:"
cat "$work/program.err"

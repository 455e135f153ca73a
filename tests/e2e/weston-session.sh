#!/usr/bin/env bash
# weston-session.sh COMMAND [ARG...]
# Runs COMMAND on a Wayland desktop of its own, as Debian 12's GNOME offers
# one: the weston compositor (drawn by pixman, so that weston's screenshooter
# can read it), with XWayland beside it, in a private runtime folder and
# session bus. COMMAND finds the Wayland socket in WAYLAND_DISPLAY, the X
# display in DISPLAY and XDG_SESSION_TYPE=wayland; there is no sound server.
#
# Weston shows its screen in a window on a private Xvfb display, whose pointer
# and keyboard are the desktop's (its seat), as a user's mouse and keyboard
# are: input sent to that display (named in KELVARO_E2E_INPUT_DISPLAY, screen
# points the same) reaches the programs through weston, as a user's does.
# Input is not sent to XWayland itself: XWayland takes its pointer from
# weston's seat, and with no seat at all (weston's headless back end has none)
# Xwayland 22.1 crashes on the first XWarpPointer, which `xdotool mousemove`
# sends.
#
# Everything started here is stopped when COMMAND ends, and COMMAND's exit
# status is returned; 77 (skipped) when XWayland is not installed, unless
# KELVARO_E2E_XWAYLAND=if-installed, which then runs COMMAND on Wayland alone
# (no DISPLAY). KELVARO_E2E_SCREEN sets the screen's size (1280x1024 unless
# given).
set -euo pipefail

# The runtime folder is made before the session bus, so that what the bus
# starts (the accessibility bus among them) keeps its sockets there too.
if [ -z "${KELVARO_IN_SESSION_BUS:-}" ]; then
    export KELVARO_IN_SESSION_BUS=1
    XDG_RUNTIME_DIR=$(mktemp -d "${TMPDIR:-/tmp}/kelvaro-weston.XXXXXX")
    chmod 700 "$XDG_RUNTIME_DIR"
    export XDG_RUNTIME_DIR
    status=0
    dbus-run-session -- "$0" "$@" || status=$?
    rm -rf "$XDG_RUNTIME_DIR"
    exit $status
fi

xwayland=1
if ! command -v Xwayland >/dev/null; then
    if [ "${KELVARO_E2E_XWAYLAND:-required}" != if-installed ]; then
        echo "weston-session.sh: Xwayland is not installed (Debian package xwayland)" >&2
        exit 77
    fi
    echo "weston-session.sh: Xwayland is not installed: Wayland alone" >&2
    xwayland=0
fi

screen=${KELVARO_E2E_SCREEN:-1280x1024}
screen=${screen%x24}

runtime=$XDG_RUNTIME_DIR
weston_pid=
xvfb_pid=
cleanup() {
    local pid
    for pid in $weston_pid $xvfb_pid; do
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
}
trap cleanup EXIT

# fail WHAT: names what did not answer and shows weston's log.
fail() {
    echo "weston-session.sh: $1 did not answer within 20 s; weston's log:" >&2
    cat "$runtime/weston.log" >&2 2>/dev/null || true
    exit 1
}

# The display that holds weston's window, the first free one.
exec {xvfb_fd}<> <(:)
Xvfb -displayfd "$xvfb_fd" -screen 0 "${screen}x24" -nolisten tcp </dev/null \
    >"$runtime/xvfb.out" 2>&1 &
xvfb_pid=$!
input_display=
read -r -t 20 input_display <&"$xvfb_fd" || true
exec {xvfb_fd}<&-
if [ -z "$input_display" ]; then
    cat "$runtime/xvfb.out" >&2
    echo "weston-session.sh: Xvfb did not start" >&2
    exit 1
fi
input_display=:$input_display

# --debug lets weston-screenshooter read the screen; --idle-time=0 keeps the
# screen from fading to black. Its window fills the display, at its top-left
# corner (there is no window manager there to move it).
DISPLAY=$input_display weston --backend=x11-backend.so --use-pixman --width="${screen%x*}" \
    --height="${screen#*x}" --socket=kelvaro $([ $xwayland = 1 ] && echo --xwayland) --debug --no-config \
    --idle-time=0 --log="$runtime/weston.log" </dev/null >"$runtime/weston.out" 2>&1 &
weston_pid=$!

# XWayland's display is the first free one, named in weston's log; weston
# starts the X server when the first X client connects.
display=
for _ in $(seq 200); do
    if [ -S "$runtime/kelvaro" ] && [ $xwayland = 0 ]; then
        display=none
        break
    elif [ -S "$runtime/kelvaro" ]; then
        display=$(sed -n 's/.*xserver listening on display \(:[0-9]*\).*/\1/p' \
            "$runtime/weston.log" | tail -1)
        [ -n "$display" ] && break
    fi
    kill -0 "$weston_pid" 2>/dev/null || fail weston
    sleep 0.1
done
[ -n "$display" ] || fail weston
# The first pointer motion after weston's window appeared moves weston's
# pointer nowhere (the pointer never entered the window): a first move, then
# the pointer left at the screen's bottom-right corner, out of the way.
DISPLAY=$input_display xdotool mousemove 1 1 sleep 0.1 mousemove --sync \
    $((${screen%x*} - 1)) $((${screen#*x} - 1)) >/dev/null 2>&1 || true
export KELVARO_E2E_INPUT_DISPLAY=$input_display
export WAYLAND_DISPLAY=kelvaro XDG_SESSION_TYPE=wayland
unset QT_QPA_PLATFORMTHEME XAUTHORITY DISPLAY
if [ $xwayland = 1 ]; then
    export DISPLAY=$display
    x_ready=0
    for _ in $(seq 40); do
        xdpyinfo >/dev/null 2>&1 && x_ready=1 && break
        sleep 0.5
    done
    [ $x_ready = 1 ] || fail "XWayland (display $DISPLAY)"
fi

# No sound server: the program plays nothing, as on a desktop without one.
export PULSE_SERVER=unix:/nonexistent

status=0
"$@" || status=$?
exit $status

#!/usr/bin/env bash
# weston-session.sh COMMAND [ARG...]
# Runs COMMAND on a Wayland desktop of its own, as Debian 12's GNOME offers
# one: the weston compositor on its headless back end (drawn by pixman, so
# that weston's screenshooter can read it), with XWayland beside it, in a
# private runtime folder and session bus. COMMAND finds the Wayland socket in
# WAYLAND_DISPLAY, the X display in DISPLAY and XDG_SESSION_TYPE=wayland;
# there is no sound server. Everything started here is stopped when COMMAND
# ends, and COMMAND's exit status is returned; 77 (skipped) when XWayland is
# not installed, unless KELVARO_E2E_XWAYLAND=if-installed, which then runs
# COMMAND on Wayland alone (no DISPLAY). KELVARO_E2E_SCREEN sets the screen's
# size (1280x1024 unless given).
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
cleanup() {
    if [ -n "$weston_pid" ]; then
        kill "$weston_pid" 2>/dev/null || true
        wait "$weston_pid" 2>/dev/null || true
    fi
}
trap cleanup EXIT

# fail WHAT: names what did not answer and shows weston's log.
fail() {
    echo "weston-session.sh: $1 did not answer within 20 s; weston's log:" >&2
    cat "$runtime/weston.log" >&2 2>/dev/null || true
    exit 1
}

# --debug lets weston-screenshooter read the screen; --idle-time=0 keeps the
# screen from fading to black.
weston --backend=headless-backend.so --use-pixman --width="${screen%x*}" \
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

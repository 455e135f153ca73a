#!/usr/bin/env bash
# desktop-session.sh COMMAND [ARG...]
# Runs COMMAND on a desktop of its own: a private X display (Xvfb on a free
# display number) with the metacity window manager, a PulseAudio server with a
# null sink named "kelvaro" (record it from kelvaro.monitor), and a session
# bus, all in a private runtime folder. Everything started here is stopped
# when COMMAND ends, and COMMAND's exit status is returned. KELVARO_E2E_SCREEN
# sets the screen's size and depth (1280x1024x24 unless given).
set -euo pipefail

if [ -z "${KELVARO_IN_SESSION_BUS:-}" ]; then
    export KELVARO_IN_SESSION_BUS=1
    exec dbus-run-session -- "$0" "$@"
fi

runtime=$(mktemp -d /tmp/kelvaro-desktop.XXXXXX)
chmod 700 "$runtime"
pids=()
cleanup() {
    local pid
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
    rm -rf "$runtime"
}
trap cleanup EXIT

export XDG_RUNTIME_DIR=$runtime
export HOME=$runtime/home
export XDG_CONFIG_HOME=$runtime/config
mkdir -p "$HOME" "$XDG_CONFIG_HOME"
unset QT_QPA_PLATFORM QT_QPA_PLATFORMTHEME WAYLAND_DISPLAY PULSE_SERVER

# Xvfb picks a free display number itself and writes it to the given descriptor.
mkfifo "$runtime/display"
Xvfb -displayfd 3 -screen 0 "${KELVARO_E2E_SCREEN:-1280x1024x24}" -nolisten tcp -noreset \
    3>"$runtime/display" >"$runtime/xvfb.log" 2>&1 &
pids+=($!)
read -r -t 20 display <"$runtime/display"
export DISPLAY=:$display

metacity --sm-disable >"$runtime/metacity.log" 2>&1 &
pids+=($!)

pulseaudio -n --daemonize=no --exit-idle-time=-1 --disable-shm=false \
    --load=module-native-protocol-unix \
    --load="module-null-sink sink_name=kelvaro rate=44100 channels=1" \
    >"$runtime/pulseaudio.log" 2>&1 &
pids+=($!)

# Wait until the window manager and the sound server answer.
for _ in $(seq 100); do
    if xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' &&
        pactl info >/dev/null 2>&1; then
        break
    fi
    sleep 0.1
done
pactl set-default-sink kelvaro >/dev/null 2>&1 || true

status=0
"$@" || status=$?
exit $status

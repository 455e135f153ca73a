#!/usr/bin/env bash
# desktop-session.sh COMMAND [ARG...]
# Runs COMMAND on a desktop of its own: a private X display (Xvfb on a free
# display number) with the metacity window manager, a sound server with a
# null sink named "kelvaro" (record it from kelvaro.monitor), and a session
# bus, all in a private runtime folder. Everything started here is stopped
# when COMMAND ends, and COMMAND's exit status is returned. KELVARO_E2E_SCREEN
# sets the screen's size and depth (1280x1024x24 unless given).
# KELVARO_E2E_SOUND chooses the sound server: "pulseaudio" (the default), or
# "pipewire" (PipeWire with pipewire-pulse and WirePlumber, as Debian's
# desktops run it). Either suspends the sink after 1 s without a stream
# playing, as a desktop does (after a few seconds). COMMAND finds the sound
# server's processes in KELVARO_SOUND_SERVER_PIDS, the one that speaks the
# PulseAudio protocol first. With KELVARO_E2E_KEEP_LOGS=FOLDER, a session
# whose COMMAND fails keeps the logs of its servers in a folder of its own
# there, and on PipeWire also profiler.log, which pw-profiler writes, a line
# for each cycle of the graph (4 columns for the driver, then 8 for each
# client: its node, 5 times in microseconds and its state, 3 when it finished
# the cycle in time; 1 or 2 means it missed it, and the sink played silence
# for it or its recording lost it).
#
# From inside the session (the script's path is in KELVARO_DESKTOP_SESSION),
# COMMAND can take the sound server away and bring it back, and replace the
# window manager:
#   desktop-session.sh --sound-server kill|start
#   desktop-session.sh --window-manager replace
# which desktop-commands.sh, beside this script, carries out (see there).
set -euo pipefail
here=$(dirname "$(realpath "${BASH_SOURCE[0]}")")

if [ "${1:-}" = --sound-server ] || [ "${1:-}" = --window-manager ]; then
    exec "$here/desktop-commands.sh" "$@"
fi

if [ -z "${KELVARO_IN_SESSION_BUS:-}" ]; then
    export KELVARO_IN_SESSION_BUS=1
    exec dbus-run-session -- "$0" "$@"
fi

# The sound server and the window manager: how they are started, waited for
# and stopped.
source "$here/desktop-commands.sh"

runtime=$(mktemp -d /tmp/kelvaro-desktop.XXXXXX)
chmod 700 "$runtime"
pids=()
cleanup() {
    local pid
    # The sound server first, whether it is the first one or a restarted one.
    stop_sound_server TERM
    stop_window_manager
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
KELVARO_DESKTOP_SESSION=$(realpath "$0")
export KELVARO_DESKTOP_SESSION

# Xvfb picks a free display number itself and writes it to the given descriptor.
mkfifo "$runtime/display"
Xvfb -displayfd 3 -screen 0 "${KELVARO_E2E_SCREEN:-1280x1024x24}" -nolisten tcp -noreset \
    3>"$runtime/display" >"$runtime/xvfb.log" 2>&1 &
pids+=($!)
read -r -t 20 display <"$runtime/display" || fail "the X server (Xvfb)" "$runtime/xvfb.log"
export DISPLAY=:$display

start_window_manager

start_sound_server
KELVARO_SOUND_SERVER_PIDS=$(tr '\n' ' ' <"$(server_pids_file)")
export KELVARO_SOUND_SERVER_PIDS=${KELVARO_SOUND_SERVER_PIDS% }

# Wait until the window manager and the sound server answer.
wait_for_window_manager
wait_for_sound_server

profiler=
if [ -n "${KELVARO_E2E_KEEP_LOGS:-}" ] && [ "$sound" = pipewire ]; then
    # It writes its scripts for gnuplot where it runs.
    (cd "$runtime" && exec pw-profiler -o "$runtime/profiler.log" >/dev/null 2>&1) &
    profiler=$!
    pids+=($profiler)
fi
status=0
"$@" || status=$?
if [ -n "$profiler" ]; then
    kill -INT "$profiler" 2>/dev/null || true
    wait "$profiler" 2>/dev/null || true
fi
if [ $status -ne 0 ] && [ -n "${KELVARO_E2E_KEEP_LOGS:-}" ]; then
    kept=$KELVARO_E2E_KEEP_LOGS/${runtime##*/}
    mkdir -p "$kept"
    cp "$runtime"/*.log "$kept"/ 2>/dev/null || true
    echo "${0##*/}: the servers' logs are kept in $kept" >&2
fi
exit $status

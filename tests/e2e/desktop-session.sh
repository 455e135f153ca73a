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
# PulseAudio protocol first.
#
# From inside the session (the script's path is in KELVARO_DESKTOP_SESSION),
# COMMAND can take the sound server away and bring it back as it was:
#   desktop-session.sh --sound-server kill   kills its processes (SIGKILL, as
#                                            a crash does) and waits until
#                                            they are gone
#   desktop-session.sh --sound-server start  starts it again with the same
#                                            configuration and waits until it
#                                            answers with its sink "kelvaro"
#                                            as the default; prints the new
#                                            processes as KELVARO_SOUND_SERVER_PIDS
#                                            names them
# and replace the window manager with a new one, which takes over the windows
# as they are (a window manager that has kept the pointer grabbed lets it go):
#   desktop-session.sh --window-manager replace
set -euo pipefail

if [ "${1:-}" != --sound-server ] && [ "${1:-}" != --window-manager ] &&
    [ -z "${KELVARO_IN_SESSION_BUS:-}" ]; then
    export KELVARO_IN_SESSION_BUS=1
    exec dbus-run-session -- "$0" "$@"
fi

# fail WHAT LOG: names the part of the desktop that did not answer, shows its log.
fail() {
    echo "desktop-session.sh: $1 did not answer within 20 s; its log ($2):" >&2
    cat "$2" >&2 2>/dev/null || true
    exit 1
}

# The sound server's processes, one a line: a restarted server's processes are
# not this shell's children, so they are kept in a file of the runtime folder.
server_pids_file() { echo "$XDG_RUNTIME_DIR/sound-server.pids"; }

# Whether the process runs (a zombie that its parent has not yet reaped does not).
running() {
    local stat
    stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 1
    stat=${stat##*) }
    [ "${stat:0:1}" != Z ]
}

# stop_sound_server SIGNAL: sends the signal to the sound server's processes
# (and SIGCONT, for one that a test has stopped) and waits until they are
# gone; those still there after 5 s are killed.
stop_sound_server() {
    local pid alive
    [ -f "$(server_pids_file)" ] || return 0
    while read -r pid; do
        kill "-$1" "$pid" 2>/dev/null || true
        kill -CONT "$pid" 2>/dev/null || true
    done <"$(server_pids_file)"
    for i in $(seq 100); do
        alive=0
        while read -r pid; do running "$pid" && alive=1; done <"$(server_pids_file)"
        [ $alive = 0 ] && break
        if [ "$i" = 50 ]; then
            while read -r pid; do kill -KILL "$pid" 2>/dev/null || true; done <"$(server_pids_file)"
        fi
        sleep 0.1
    done
    rm -f "$(server_pids_file)"
}

sound=${KELVARO_E2E_SOUND:-pulseaudio}
# The sound server's log in the runtime folder.
sound_log() {
    if [ "$sound" = pipewire ]; then
        echo "$XDG_RUNTIME_DIR/pipewire-pulse.log"
    else
        echo "$XDG_RUNTIME_DIR/$sound.log"
    fi
}

# Starts the sound server chosen by KELVARO_E2E_SOUND and notes its processes,
# the one that speaks the PulseAudio protocol first.
start_sound_server() {
    local runtime=$XDG_RUNTIME_DIR server_pids=()
    case $sound in
    pulseaudio)
        # A killed server leaves its PID file behind, and its process may stay
        # a zombie for a while, which pulseaudio would take for a running
        # server: the file goes, as no server of the session runs now.
        rm -f "$runtime/pulse/pid"
        pulseaudio -n --daemonize=no --exit-idle-time=-1 --disable-shm=false \
            --load=module-native-protocol-unix \
            --load="module-null-sink sink_name=kelvaro rate=44100 channels=1" \
            --load="module-suspend-on-idle timeout=1" \
            </dev/null >>"$runtime/pulseaudio.log" 2>&1 &
        server_pids+=($!)
        ;;
    pipewire)
        # The graph runs at the program's rate, so that what the sink plays is
        # what the program wrote, sample for sample, with no resampling. Its
        # period is kept at no less than 11.6 ms: the recording's small pieces
        # would otherwise take it down to 0.7 ms, where on a busy machine the
        # graph misses cycles and plays them as silence, holes in cues or whole
        # cues gone from the recording (a desktop's own period is 21 ms).
        mkdir -p "$XDG_CONFIG_HOME/pipewire/pipewire.conf.d"
        cat >"$XDG_CONFIG_HOME/pipewire/pipewire.conf.d/kelvaro-test.conf" <<EOF
context.properties = {
    default.clock.rate = 44100
    default.clock.allowed-rates = [ 44100 ]
    default.clock.min-quantum = 512
}
EOF
        pipewire </dev/null >>"$runtime/pipewire.log" 2>&1 &
        local pipewire_pid=$!
        wireplumber </dev/null >>"$runtime/wireplumber.log" 2>&1 &
        local wireplumber_pid=$!
        pipewire-pulse </dev/null >>"$runtime/pipewire-pulse.log" 2>&1 &
        server_pids+=($! "$pipewire_pid" "$wireplumber_pid")
        ;;
    *)
        echo "desktop-session.sh: unknown sound server KELVARO_E2E_SOUND=$sound" >&2
        exit 2
        ;;
    esac
    printf '%s\n' "${server_pids[@]}" >"$(server_pids_file)"
}

has_sink() { pactl list short sinks 2>/dev/null | grep -q $'\tkelvaro\t'; }

# Waits until the sound server answers with its sink, and makes the sink the
# default one.
wait_for_sound_server() {
    local sound_ready=0
    for _ in $(seq 200); do
        pactl info >/dev/null 2>&1 && sound_ready=1 && break
        sleep 0.1
    done
    [ $sound_ready = 1 ] || fail "the sound server ($sound)" "$(sound_log)"
    if [ "$sound" = pipewire ]; then
        # pipewire-pulse may answer before the rest of PipeWire is ready for a sink.
        for _ in $(seq 50); do
            has_sink && break
            pactl load-module module-null-sink sink_name=kelvaro rate=44100 channels=1 \
                sink_properties=session.suspend-timeout-seconds=1 >>"$(sound_log)" 2>&1 &&
                break
            sleep 0.1
        done
    fi
    for _ in $(seq 200); do
        has_sink && break
        sleep 0.1
    done
    has_sink || fail "the sound server ($sound), asked for its sink \"kelvaro\"," "$(sound_log)"
    pactl set-default-sink kelvaro ||
        fail "the sound server ($sound), asked to make \"kelvaro\" the default," "$(sound_log)"
}

# The window manager's process: a replacement is not this shell's child, so it
# is kept in a file of the runtime folder.
window_manager_pid_file() { echo "$XDG_RUNTIME_DIR/window-manager.pid"; }

wm_answers() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }

# Starts metacity, replacing the one that runs if there is one, and notes it.
start_window_manager() {
    metacity --sm-disable "$@" </dev/null >>"$XDG_RUNTIME_DIR/metacity.log" 2>&1 &
    echo $! >"$(window_manager_pid_file)"
}

# stop_window_manager: stops the window manager that runs now and waits until
# it is gone (it is killed after 5 s).
stop_window_manager() {
    local pid
    [ -f "$(window_manager_pid_file)" ] || return 0
    pid=$(cat "$(window_manager_pid_file)")
    kill "$pid" 2>/dev/null || true
    for i in $(seq 100); do
        running "$pid" || break
        [ "$i" = 50 ] && kill -KILL "$pid" 2>/dev/null
        sleep 0.1
    done
    rm -f "$(window_manager_pid_file)"
}

if [ "${1:-}" = --sound-server ] || [ "${1:-}" = --window-manager ]; then
    if [ -z "${KELVARO_DESKTOP_SESSION:-}" ] || [ ! -d "${XDG_RUNTIME_DIR:-}" ]; then
        echo "desktop-session.sh: $1 is for commands inside a session" >&2
        exit 2
    fi
fi

if [ "${1:-}" = --window-manager ]; then
    [ "${2:-}" = replace ] || {
        echo "desktop-session.sh: --window-manager replace" >&2
        exit 2
    }
    old=$(cat "$(window_manager_pid_file)")
    start_window_manager --replace
    # The old one leaves once the new one has taken the screen from it.
    for _ in $(seq 200); do
        running "$old" || break
        sleep 0.1
    done
    running "$old" && fail "the old window manager, asked to leave," "$XDG_RUNTIME_DIR/metacity.log"
    for _ in $(seq 200); do
        wm_answers && break
        sleep 0.1
    done
    wm_answers || fail "the new window manager (metacity)" "$XDG_RUNTIME_DIR/metacity.log"
    exit 0
fi

if [ "${1:-}" = --sound-server ]; then
    case ${2:-} in
    kill) stop_sound_server KILL ;;
    start)
        stop_sound_server KILL
        start_sound_server
        wait_for_sound_server
        tr '\n' ' ' <"$(server_pids_file)"
        echo
        ;;
    *)
        echo "desktop-session.sh: --sound-server kill|start" >&2
        exit 2
        ;;
    esac
    exit 0
fi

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
wm_ready=0
for _ in $(seq 200); do
    wm_answers && wm_ready=1 && break
    sleep 0.1
done
[ $wm_ready = 1 ] || fail "the window manager (metacity)" "$runtime/metacity.log"
wait_for_sound_server

status=0
"$@" || status=$?
exit $status

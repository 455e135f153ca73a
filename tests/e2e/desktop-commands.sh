#!/usr/bin/env bash
# desktop-commands.sh --sound-server kill|start
# desktop-commands.sh --window-manager replace
# The commands that a program running on a desktop of desktop-session.sh sends
# into its session (desktop-session.sh passes the same options on to here, and
# the session's programs find it in KELVARO_DESKTOP_SESSION):
#   --sound-server kill    kills the sound server's processes (SIGKILL, as a
#                          crash does) and waits until they are gone
#   --sound-server start   starts it again with the same configuration and
#                          waits until it answers with its sink "kelvaro" as
#                          the default; prints the new processes as
#                          KELVARO_SOUND_SERVER_PIDS names them
#   --window-manager replace
#                          replaces the window manager with a new one, which
#                          takes over the windows as they are (a window
#                          manager that has kept the pointer grabbed lets it go)
# desktop-session.sh sources this file for the same parts of the desktop that
# it starts at first: the sound server and the window manager.
set -euo pipefail

# fail WHAT LOG: names the part of the desktop that did not answer, shows its log.
fail() {
    echo "${0##*/}: $1 did not answer within 20 s; its log ($2):" >&2
    cat "$2" >&2 2>/dev/null || true
    exit 1
}

# wait_until SECONDS COMMAND [ARG...]: runs COMMAND every 0.1 s until it
# succeeds, for at most SECONDS; whether it did.
wait_until() {
    local tries=$(($1 * 10)) i
    shift
    for ((i = 1; i < tries; i++)); do
        "$@" && return 0
        sleep 0.1
    done
    "$@"
}

# Whether the process runs (a zombie that its parent has not yet reaped does not).
running() {
    local stat
    stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 1
    stat=${stat##*) }
    [ "${stat:0:1}" != Z ]
}

gone() { ! running "$1"; }

# The sound server's processes, one a line: a restarted server's processes are
# not this shell's children, so they are kept in a file of the runtime folder.
server_pids_file() { echo "$XDG_RUNTIME_DIR/sound-server.pids"; }

# signal_sound_server SIGNAL: sends SIGNAL to each of the sound server's processes.
signal_sound_server() {
    local pid
    while read -r pid; do kill "-$1" "$pid" 2>/dev/null || true; done <"$(server_pids_file)"
}

# Whether none of the sound server's processes runs.
sound_server_gone() {
    local pid
    while read -r pid; do running "$pid" && return 1; done <"$(server_pids_file)"
    return 0
}

# stop_sound_server SIGNAL: sends the signal to the sound server's processes
# (and SIGCONT, for one that a test has stopped) and waits until they are
# gone; those still there after 5 s are killed.
stop_sound_server() {
    [ -f "$(server_pids_file)" ] || return 0
    signal_sound_server "$1"
    signal_sound_server CONT
    if ! wait_until 5 sound_server_gone; then
        signal_sound_server KILL
        wait_until 5 sound_server_gone || true
    fi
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

# The sound server's processes run at the lowest real-time priority where that
# is allowed (each raises its audio threads higher by itself, where allowed):
# a server scheduled like any other process misses its cycles on a machine
# busy on every core, and PipeWire then plays those cycles as silence, holes
# in cues or cues lost, while the program's stream never runs dry. Without the
# right, they run as they are.
if chrt -r 1 true 2>/dev/null; then
    realtime=(chrt -r 1)
else
    realtime=()
fi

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
        "${realtime[@]}" pulseaudio -n --daemonize=no --exit-idle-time=-1 --disable-shm=false \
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
        # Even so, while other work loads the machine, pipewire-pulse now and
        # then misses 2 to 4 cycles in a row (23 to 46 ms) although it runs at
        # real-time priority: the sink plays them as silence and the cue is
        # heard cut short, though the program's stream never ran dry. Stopping
        # pipewire-pulse for 35 ms does the same on any machine, and a
        # recording of the monitor by PipeWire itself then has the hole too,
        # while PulseAudio's null sink would catch up on the lost time. A longer
        # period would hide such holes, but then a cut-off could no longer be
        # placed to within 15 ms (the graph plays whole periods). To see the
        # missed cycles, keep the profile (KELVARO_E2E_KEEP_LOGS, see
        # desktop-session.sh).
        mkdir -p "$XDG_CONFIG_HOME/pipewire/pipewire.conf.d"
        cat >"$XDG_CONFIG_HOME/pipewire/pipewire.conf.d/kelvaro-test.conf" <<EOF
context.properties = {
    default.clock.rate = 44100
    default.clock.allowed-rates = [ 44100 ]
    default.clock.min-quantum = 512
}
EOF
        # WirePlumber gives up at once if PipeWire is not there yet (as on a
        # busy machine), and without it the sink never becomes the default:
        # it starts once PipeWire's socket is there. A killed PipeWire leaves
        # its sockets behind, which go first, as no server of the session runs now.
        rm -f "$runtime"/pipewire-0 "$runtime"/pipewire-0.lock \
            "$runtime"/pipewire-0-manager "$runtime"/pipewire-0-manager.lock
        "${realtime[@]}" pipewire </dev/null >>"$runtime/pipewire.log" 2>&1 &
        local pipewire_pid=$!
        wait_until 20 test -S "$runtime/pipewire-0" || fail "PipeWire" "$runtime/pipewire.log"
        "${realtime[@]}" wireplumber </dev/null >>"$runtime/wireplumber.log" 2>&1 &
        local wireplumber_pid=$!
        "${realtime[@]}" pipewire-pulse </dev/null >>"$runtime/pipewire-pulse.log" 2>&1 &
        server_pids+=($! "$pipewire_pid" "$wireplumber_pid")
        ;;
    *)
        echo "${0##*/}: unknown sound server KELVARO_E2E_SOUND=$sound" >&2
        exit 2
        ;;
    esac
    printf '%s\n' "${server_pids[@]}" >"$(server_pids_file)"
}

sound_server_answers() { pactl info >/dev/null 2>&1; }
has_sink() { pactl list short sinks 2>/dev/null | grep -q $'\tkelvaro\t'; }

# Gives PipeWire the sink, unless it has it already.
sink_loaded() {
    has_sink || pactl load-module module-null-sink sink_name=kelvaro rate=44100 channels=1 \
        sink_properties=session.suspend-timeout-seconds=1 >>"$(sound_log)" 2>&1
}

# Waits until the sound server answers with its sink, and makes the sink the
# default one.
wait_for_sound_server() {
    wait_until 20 sound_server_answers || fail "the sound server ($sound)" "$(sound_log)"
    # pipewire-pulse may answer before the rest of PipeWire is ready for a sink.
    if [ "$sound" = pipewire ]; then wait_until 5 sink_loaded || true; fi
    wait_until 20 has_sink ||
        fail "the sound server ($sound), asked for its sink \"kelvaro\"," "$(sound_log)"
    # PipeWire's PulseAudio service says "Not supported" until WirePlumber,
    # which keeps the default, is ready: slow to start on a busy machine.
    wait_until 20 pactl set-default-sink kelvaro 2>/dev/null ||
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

# Waits until the window manager answers.
wait_for_window_manager() {
    wait_until 20 wm_answers || fail "the window manager (metacity)" "$XDG_RUNTIME_DIR/metacity.log"
}

# stop_window_manager: stops the window manager that runs now and waits until
# it is gone (it is killed after 5 s).
stop_window_manager() {
    local pid
    [ -f "$(window_manager_pid_file)" ] || return 0
    pid=$(cat "$(window_manager_pid_file)")
    kill "$pid" 2>/dev/null || true
    if ! wait_until 5 gone "$pid"; then
        kill -KILL "$pid" 2>/dev/null || true
        wait_until 5 gone "$pid" || true
    fi
    rm -f "$(window_manager_pid_file)"
}

# Sourced by desktop-session.sh: only the functions above.
[ "${BASH_SOURCE[0]}" = "$0" ] || return 0

if [ -z "${KELVARO_DESKTOP_SESSION:-}" ] || [ ! -d "${XDG_RUNTIME_DIR:-}" ]; then
    echo "${0##*/}: ${1:-a command} is for commands inside a session" >&2
    exit 2
fi

case ${1:-} in
--window-manager)
    [ "${2:-}" = replace ] || {
        echo "${0##*/}: --window-manager replace" >&2
        exit 2
    }
    old=$(cat "$(window_manager_pid_file)")
    start_window_manager --replace
    # The old one leaves once the new one has taken the screen from it.
    wait_until 20 gone "$old" ||
        fail "the old window manager, asked to leave," "$XDG_RUNTIME_DIR/metacity.log"
    wait_for_window_manager
    ;;
--sound-server)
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
        echo "${0##*/}: --sound-server kill|start" >&2
        exit 2
        ;;
    esac
    ;;
*)
    echo "${0##*/}: --sound-server kill|start, or --window-manager replace" >&2
    exit 2
    ;;
esac

#!/bin/sh
# Usage: with-xvfb.sh COMMAND [ARGS...]
# Runs COMMAND on a private X display (Xvfb, 1280x1024x24) with a window manager (openbox), then stops exactly the
# servers it started and exits with COMMAND's status. Each invocation takes its own display number, so tests may
# run in parallel. JUCE's native windows need the window manager: on a bare X server they die with BadAtom.
set -u

first_display=${CORVEL_XVFB_FIRST:-90}
log_dir=$(mktemp -d "${TMPDIR:-/tmp}/corvel-xvfb.XXXXXX") || exit 1
xvfb_pid=
wm_pid=
cmd_pid=

stop() {
    # Stop by the ids started here, the command first so it never sees its display vanish under it.
    for pid in $cmd_pid $wm_pid $xvfb_pid; do
        kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
    done
    rm -rf "$log_dir"
}

fail() {
    echo "with-xvfb: $*" >&2
    for f in "$log_dir"/*.log; do [ -s "$f" ] && sed "s|^|  $(basename "$f"): |" "$f" >&2; done
    stop
    exit 125
}

trap 'stop' EXIT
trap 'stop; trap - EXIT; exit 143' TERM
trap 'stop; trap - EXIT; exit 130' INT HUP

lock_owner() {
    tr -d " \n" 2>/dev/null < "/tmp/.X$1-lock"
}

# The server owns a display once its lock file names it; a server that lost the race for a number just exits.
n=$first_display
while [ -z "$xvfb_pid" ]; do
    [ "$n" -ge $((first_display + 100)) ] && fail "no free display from :$first_display"
    if [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; then
        n=$((n + 1))
        continue
    fi
    Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp -noreset > "$log_dir/xvfb.log" 2>&1 &
    pid=$!
    tries=0
    while kill -0 "$pid" 2>/dev/null; do
        if [ "$(lock_owner "$n")" = "$pid" ] && DISPLAY=":$n" xdpyinfo > /dev/null 2>&1; then
            xvfb_pid=$pid
            break
        fi
        tries=$((tries + 1))
        [ "$tries" -gt 100 ] && { kill "$pid"; wait "$pid"; fail "Xvfb :$n did not answer in 10 s"; }
        sleep 0.1
    done
    [ -z "$xvfb_pid" ] && { wait "$pid" 2>/dev/null; n=$((n + 1)); }
done

export DISPLAY=":$n"

openbox --sm-disable > "$log_dir/openbox.log" 2>&1 &
wm_pid=$!
tries=0
until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; do
    kill -0 "$wm_pid" 2>/dev/null || { wait "$wm_pid"; wm_pid=; fail "openbox exited"; }
    tries=$((tries + 1))
    [ "$tries" -gt 100 ] && fail "openbox did not manage :$n in 10 s"
    sleep 0.1
done

# In the background, so that a TERM from CTest's timeout reaches the traps at once.
"$@" &
cmd_pid=$!
wait "$cmd_pid"
status=$?
cmd_pid=
exit "$status"

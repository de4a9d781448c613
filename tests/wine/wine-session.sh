#!/usr/bin/env bash
# Starts or stops the Wine session of one build folder:
#   wine-session.sh start|stop WINE_ROOT
# start: creates the prefix once, starts a persistent wineserver and an Xvfb
# display, all with their standard streams detached, so that no reader of our
# own output waits for them. stop: ends that prefix's processes and the display.
# KESTREL_SCREEN sets the display's size when the session starts it (default
# 1024x768x24): a wizard at 192 DPI needs a larger one.
set -u
action=$1
export KESTREL_WINE_ROOT=$2
. "$(dirname "$0")/wine-env.sh"
mkdir -p "$KESTREL_WINE_ROOT"

start_display() {
    if [ -f "$KESTREL_WINE_ROOT/display" ]; then
        local pid
        pid=$(cat "$KESTREL_WINE_ROOT/xvfb.pid" 2>/dev/null || true)
        if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then return 0; fi
    fi
    local n
    for n in $(seq 91 140); do
        [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] && continue
        setsid Xvfb ":$n" -screen 0 "${KESTREL_SCREEN:-1024x768x24}" -nolisten tcp </dev/null >/dev/null 2>&1 9>&- &
        local pid=$!
        for _ in $(seq 1 50); do
            [ -e "/tmp/.X11-unix/X$n" ] && break
            sleep 0.1
        done
        if kill -0 "$pid" 2>/dev/null; then
            echo "$pid" >"$KESTREL_WINE_ROOT/xvfb.pid"
            echo ":$n" >"$KESTREL_WINE_ROOT/display"
            return 0
        fi
    done
    echo "wine-session: no free X display" >&2
    return 1
}

case "$action" in
start)
    (
        flock 9
        start_display || exit 1
        export DISPLAY=$(cat "$KESTREL_WINE_ROOT/display")
        # A prefix made before wine32 was installed has no 32-bit system folder:
        # 32-bit programs then fail to start (c0000135). It is made anew.
        if [ -f "$WINEPREFIX/system.reg" ] && [ -x /usr/lib/wine/wine ] &&
            [ ! -f "$WINEPREFIX/drive_c/windows/syswow64/kernel32.dll" ]; then
            "$KESTREL_WINESERVER" -k </dev/null >/dev/null 2>&1 9>&-
            "$KESTREL_WINESERVER" -w </dev/null >/dev/null 2>&1 9>&-
            rm -rf "$WINEPREFIX"
        fi
        if [ ! -f "$WINEPREFIX/system.reg" ]; then
            "$KESTREL_WINE" wineboot -i </dev/null >/dev/null 2>&1 9>&-
        fi
        # A running server makes this a no-op; otherwise it starts detached. None
        # of these long-lived processes may keep the lock's descriptor open.
        setsid "$KESTREL_WINESERVER" -p </dev/null >/dev/null 2>&1 9>&-
        "$KESTREL_WINE" cmd /c exit </dev/null >/dev/null 2>&1 9>&-
        touch "$KESTREL_WINE_ROOT/ready"
    ) 9>"$KESTREL_WINE_ROOT/lock"
    ;;
stop)
    "$KESTREL_WINESERVER" -k </dev/null >/dev/null 2>&1
    "$KESTREL_WINESERVER" -w </dev/null >/dev/null 2>&1
    pid=$(cat "$KESTREL_WINE_ROOT/xvfb.pid" 2>/dev/null || true)
    [ -n "$pid" ] && kill "$pid" 2>/dev/null
    rm -f "$KESTREL_WINE_ROOT/xvfb.pid" "$KESTREL_WINE_ROOT/display" "$KESTREL_WINE_ROOT/ready"
    ;;
*)
    echo "usage: wine-session.sh start|stop WINE_ROOT" >&2
    exit 2
    ;;
esac

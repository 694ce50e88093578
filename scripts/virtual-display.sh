# Sourced by the scripts that need an X display: start_virtual_display SIZE
# starts a private Xvfb and exports DISPLAY once it accepts clients. Xvfb
# picks a free display itself (-displayfd) and writes its number only when
# it is ready, so nothing races another server or sleeps in hope.
# The caller adds $VIRTUAL_DISPLAY_PID to `started` and ends it with stop_started.
start_virtual_display() {
    local number
    coproc VIRTUAL_XVFB { exec Xvfb -displayfd 1 -screen 0 "$1" -nolisten tcp 2>/dev/null; }
    VIRTUAL_DISPLAY_PID=$VIRTUAL_XVFB_PID
    read -r number <&"${VIRTUAL_XVFB[0]}" || {
        echo "Xvfb did not start" >&2
        return 1
    }
    export DISPLAY=":$number"
}

# Ends what a script started (the array `started`), newest first, so that a
# client never sees its server die under it.
stop_started() {
    local i
    for ((i = ${#started[@]} - 1; i >= 0; i--)); do
        kill "${started[i]}" 2>/dev/null && wait "${started[i]}" 2>/dev/null || true
    done
}

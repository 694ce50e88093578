# The installed program starts, shows its window and stays up until it is
# told to quit, saying nothing on its output.
source "$2/common.sh"
install_under /usr
export XDG_RUNTIME_DIR="$work/runtime" # a desktop session provides one
mkdir -m 700 "$XDG_RUNTIME_DIR"

QT_QPA_PLATFORM=offscreen "$work/root/usr/bin/pelorin" >"$work/out" 2>&1 &
program=$!
sleep 3
kill -0 "$program" 2>/dev/null || fail "the program ended by itself: $(cat "$work/out")"
kill -TERM "$program"
wait "$program" || true
[ ! -s "$work/out" ] || fail "the program printed: $(cat "$work/out")"

# On a real X server, the window itself must appear.
source "$here/../../scripts/virtual-display.sh"
started=()
trap 'stop_started; rm -rf "$work"' EXIT
start_virtual_display 800x600x24
started+=("$VIRTUAL_DISPLAY_PID")
QT_QPA_PLATFORM=xcb "$work/root/usr/bin/pelorin" >"$work/out" 2>&1 &
program=$!
started+=("$program")
timeout 20 xdotool search --sync --onlyvisible --name '^Pelorin Program$' \
    >/dev/null || fail "no window appeared: $(cat "$work/out")"
kill -0 "$program" 2>/dev/null || fail "the program ended by itself"
kill -TERM "$program"
wait "$program" || true
[ ! -s "$work/out" ] || fail "the program printed: $(cat "$work/out")"
echo "installed program starts and shows its window"

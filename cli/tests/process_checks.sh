# What only a real process shows: standard output that cannot be written,
# and a reader that goes away. $1 is pelorin-cli, $2 its manual page.
set -uo pipefail
cli=$1
manual=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

"$cli" --slots 8 --waveguide WR-90 --freq 10368 --json >/dev/full 2>"$work/err"
status=$?
[ "$status" -eq 1 ] || fail "a full standard output exited $status"
grep -q '^pelorin-cli: error: cannot write to standard output: No space left on device$' \
    "$work/err" || fail "no message for a full standard output: $(cat "$work/err")"

# A reader that stops early ends the writer by SIGPIPE, as for any tool.
"$cli" --slots 10000 --waveguide WR-90 --freq 10368 --layout 2>"$work/err" | head -n 1 >/dev/null
status=${PIPESTATUS[0]}
[ "$status" -eq 141 ] || fail "a closed pipe exited $status: $(cat "$work/err")"

grep -q '^\.SH OPTIONS' "$manual" || fail "the manual page has no options"
grep -q -F '\-\-slots' "$manual" || fail "the manual page lacks --slots"
grep -q 'pelorin-cli 0\.1\.0' "$manual" || fail "the manual page lacks the version"
echo "standard output failures, SIGPIPE and the manual page behave"

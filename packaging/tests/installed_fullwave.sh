# The installed program finds its own full-wave script, wherever the tree
# was installed and then moved to, and says plainly when the script is gone.
# The script is the stand-in engine, so openEMS never runs here.
source "$2/common.sh"
install_under /opt/pelorin
mv "$work/root/opt/pelorin" "$work/moved"
rm -rf "$work/root"
script=$work/moved/share/pelorin/fullwave/simulate.py
[ -f "$script" ] || fail "the engine script is not installed"
cp "$here/../../fullwave/tests/stub_engine.py" "$script"
unset PELORIN_FULLWAVE_SCRIPT
export XDG_CACHE_HOME=$work/cache TMPDIR=$work
design=(--slots 8 --waveguide WR-90 --freq 10368 --mesh coarse --slot-length 14 --verify)

"$work/moved/bin/pelorin-cli" "${design[@]}" >"$work/out" 2>&1 ||
    fail "--verify from the moved tree failed: $(cat "$work/out")"
grep -q -- '- a stand-in engine' "$work/out" || fail "not the installed script: $(cat "$work/out")"

rm "$script"
status=0
"$work/moved/bin/pelorin-cli" "${design[@]}" >"$work/out" 2>&1 || status=$?
[ "$status" -eq 1 ] || fail "a missing script exited $status"
grep -q "the full-wave engine script is missing ($script)" "$work/out" ||
    fail "a missing script is not named: $(cat "$work/out")"
echo "the installed program finds its engine script after a move, and names it when missing"

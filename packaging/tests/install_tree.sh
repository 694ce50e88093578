# The installed tree holds exactly the program and its desktop files, below
# whatever prefix is asked for, inside DESTDIR.
source "$2/common.sh"
for prefix in /usr /opt/pelorin; do
    rm -rf "$work/root"
    install_under "$prefix"
    expected=$(sed "s|^|${prefix#/}/|" "$here/installed-files.txt" | LC_ALL=C sort)
    actual=$(files_below "$work/root")
    [ "$actual" = "$expected" ] ||
        fail "installed files under $prefix differ:"$'\n'"$(diff <(echo "$expected") <(echo "$actual"))"
    [ -x "$work/root$prefix/bin/pelorin" ] || fail "the program is not executable"
done
echo "installed tree is exact under /usr and /opt/pelorin"

# The Debian package holds the installed tree and says what it needs.
source "$2/common.sh"
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/package" >/dev/null
packages=("$work"/package/pelorin_*.deb)
[ ${#packages[@]} -eq 1 ] && [ -f "${packages[0]}" ] ||
    fail "expected one package, found: ${packages[*]}"
deb=${packages[0]}

expected=$(sed 's|^|usr/|' "$here/installed-files.txt" | LC_ALL=C sort)
actual=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $6}' | sed 's|^\./||' | LC_ALL=C sort)
[ "$actual" = "$expected" ] ||
    fail "package files differ:"$'\n'"$(diff <(echo "$expected") <(echo "$actual"))"

control=$(dpkg-deb -f "$deb")
field() { echo "$control" | sed -n "s/^$1: //p"; }
[ "$(field Package)" = pelorin ] || fail "Package is '$(field Package)'"
[ "$(field Section)" = science ] || fail "Section is '$(field Section)'"
[[ "$(field Maintainer)" == *@* ]] || fail "Maintainer is '$(field Maintainer)'"
[ -n "$(field Description)" ] || fail "no Description"
depends=$(field Depends)
# From the binary itself, and what it loads at run time.
for needed in libc6 libstdc++6 libqt6widgets6 libqt6gui6 libqt6core6 qt6-qpa-plugins \
    fonts-liberation2; do
    [[ ", $depends," == *", $needed"[\ ,]* ]] || fail "Depends lacks $needed: $depends"
done
for wanted in openems python3-openems; do
    [[ ", $(field Recommends)," == *", $wanted,"* ]] || fail "Recommends lacks $wanted"
    [[ ", $depends," != *", $wanted"[\ ,]* ]] || fail "Depends holds $wanted"
done
echo "package $(basename "$deb") is complete"

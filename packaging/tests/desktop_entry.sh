# The menu entry is valid and points at what is installed.
source "$2/common.sh"
install_under /usr
entry="$work/root/usr/share/applications/org.pelorin.Pelorin.desktop"
desktop-file-validate "$entry" || fail "desktop-file-validate rejects the entry"
field() { sed -n "s/^$1=//p" "$entry"; }
[ "$(field Name)" = "Pelorin Program" ] || fail "Name is '$(field Name)'"
[[ "$(field Categories)" == *Science\;* && "$(field Categories)" == *Engineering\;* ]] ||
    fail "Categories are '$(field Categories)'"
[ -n "$(field Comment)" ] || fail "no Comment"
[ -x "$work/root/usr/bin/$(field Exec)" ] || fail "Exec '$(field Exec)' is not the installed program"
[ -f "$work/root/usr/share/icons/hicolor/scalable/apps/$(field Icon).svg" ] ||
    fail "Icon '$(field Icon)' is not installed"
echo "desktop entry is valid"

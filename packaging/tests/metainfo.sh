# The AppStream metadata is valid and describes this release.
source "$2/common.sh"
install_under /usr
metainfo="$work/root/usr/share/metainfo/org.pelorin.Pelorin.metainfo.xml"
appstreamcli validate --no-net "$metainfo" || fail "appstreamcli rejects the metadata"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
grep -q "<release version=\"$version\"" "$metainfo" || fail "no release $version"
grep -q '<project_license>MIT</project_license>' "$metainfo" || fail "no MIT licence"
grep -q '<launchable type="desktop-id">org.pelorin.Pelorin.desktop</launchable>' "$metainfo" ||
    fail "does not launch the desktop entry"
grep -q '<image>.*screenshot.png</image>' "$metainfo" || fail "no screenshot"
echo "metainfo is valid"

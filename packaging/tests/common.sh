# Shared by the packaging checks: $1 is the build tree, $2 this folder.
set -euo pipefail
build=$1
here=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# Installs the build tree under a staging folder, as a package build does.
install_under() {
    local prefix=$1
    DESTDIR="$work/root" cmake --install "$build" --prefix "$prefix" >/dev/null
}

# The files below a folder, one relative path a line, sorted.
files_below() {
    (cd "$1" && find . -type f -o -type l) | sed 's|^\./||' | LC_ALL=C sort
}

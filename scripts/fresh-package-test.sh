#!/bin/sh
# The package on fresh Debian 12 machines, with the project's fresh-machine script
# (../shared/tools/fresh-debian.sh, or $FRESH_DEBIAN): one chroot builds the package from a clean
# clone of the committed HEAD and runs lintian on it; a second, new chroot, which never had the
# build tools, installs it, tries it and removes it (scripts/test-package.sh). Needs root; run
# it with nice, it takes a while. Commit first.
set -eu
cd "$(dirname "$0")/.."
fresh=${FRESH_DEBIAN:-$(cd .. && pwd)/shared/tools/fresh-debian.sh}
build_root=${FRESH_BUILD_ROOT:-/tmp/zuv-fresh-package-build}
install_root=${FRESH_INSTALL_ROOT:-/tmp/zuv-fresh-package-install}

echo "=== Building the package in $build_root"
FRESH_ROOT=$build_root "$fresh" 'scripts/package.sh && scripts/lint-package.sh'
deb=$(ls -t "$build_root"/root/project/dist/zuvgaz_*.deb | head -n 1)

echo "=== Installing it on a new machine, $install_root"
# A new chroot each time: the old one is deleted, unless something is still mounted in it.
if grep -q " $install_root/" /proc/mounts; then
    echo "$install_root has mounts; not deleting it" >&2
    exit 1
fi
rm -rf "$install_root"
FRESH_ROOT=$install_root "$fresh" true
mkdir -p "$install_root/root/package"
cp "$deb" "$install_root/root/package/"
FRESH_ROOT=$install_root "$fresh" "scripts/test-package.sh /root/package/$(basename "$deb")"

#!/bin/sh
# Builds a Release in build-package/ and makes the Debian package dist/zuvgaz_VERSION_ARCH.deb
# with CPack (its shared-library dependencies computed by dpkg-shlibdeps). Installs what is
# missing first, as ./run.sh does. Arguments are passed on to CMake's configuration, e.g.
#   scripts/package.sh -DZUV_DOCUMENTS_DIR=/path/to/maker-documents -DZUV_MAKER_SITE=...
set -eu
cd "$(dirname "$0")/.."
ZUV_WITH_PACKAGE=1 scripts/install-deps.sh

# Files and folders in the package are 0644 and 0755 whatever the caller's umask.
umask 022
# Debian's hardening flags, all of them (fortified functions, stack protector, relocations
# read-only and bound at start), without debug information: the package's programs are stripped.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cxxflags="$(DEB_CXXFLAGS_MAINT_STRIP=-g dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
ldflags=$(dpkg-buildflags --get LDFLAGS)
# The changelog's and the metadata's date is the last commit's, so that the same sources make the
# same package.
if [ -z "${SOURCE_DATE_EPOCH:-}" ] && git rev-parse --git-dir >/dev/null 2>&1; then
    SOURCE_DATE_EPOCH=$(git log -1 --format=%ct)
    export SOURCE_DATE_EPOCH
fi

build=build-package
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DZUV_BUILD_TESTS=OFF \
    -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" \
    "$@"
cmake --build "$build" -j"$(nproc)"
(cd "$build" && cpack -G DEB -B "$PWD/cpack")

mkdir -p dist
deb=$(ls -t "$build"/cpack/zuvgaz_*.deb | head -n 1)
cp "$deb" dist/
echo "dist/$(basename "$deb")"

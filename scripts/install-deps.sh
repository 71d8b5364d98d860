#!/bin/sh
# Installs the Debian 12 packages the build, the program and the tests need; quick when they are
# all present. Uses apt-get directly as root, otherwise through sudo.
set -eu

# The history's store uses Qt SQL's SQLite and PostgreSQL drivers, libpq and libsqlite3; its tests
# start a throw-away PostgreSQL cluster.
# Qt Charts' CMake package needs Qt OpenGL's, which Debian 12's qt6-charts-dev does not pull in.
BUILD_PACKAGES="g++ make cmake pkg-config qt6-base-dev qt6-connectivity-dev libxlsxwriter-dev
zlib1g-dev fonts-liberation2 fonts-dejavu-core qt6-translations-l10n xdg-utils qt6-charts-dev
libqt6opengl6-dev qt6-svg-dev libqt6sql6-sqlite libqt6sql6-psql libpq-dev libsqlite3-dev"
TEST_PACKAGES="poppler-utils python3-openpyxl dbus python3-dbus python3-gi xvfb xauth libxcb1-dev
clang-format clang libclang-rt-14-dev postgresql appstream bash-completion man-db"
# scripts/package.sh: dpkg-shlibdeps computes the package's dependencies; CPack finds the
# programs with file.
PACKAGE_PACKAGES="dpkg-dev file"

missing=""
for p in $BUILD_PACKAGES ${ZUV_WITH_TESTS:+$TEST_PACKAGES} ${ZUV_WITH_PACKAGE:+$PACKAGE_PACKAGES}; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0

echo "Installing:$missing"
if [ "$(id -u)" -eq 0 ]; then
    SUDO=""
else
    SUDO="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
# shellcheck disable=SC2086
$SUDO apt-get install -y -q --no-install-recommends $missing

#!/bin/sh
# Runs lintian on the package that scripts/package.sh made (installing lintian when it is
# missing): every tag, informational and pedantic ones included; fails on an error.
# Usage: scripts/lint-package.sh [dist/zuvgaz_VERSION_ARCH.deb]
set -eu
cd "$(dirname "$0")/.."
deb=${1:-$(ls -t dist/zuvgaz_*.deb | head -n 1)}
if ! command -v lintian >/dev/null; then
    if [ "$(id -u)" -eq 0 ]; then SUDO=""; else SUDO="sudo"; fi
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends lintian \
        >/dev/null
fi
echo "lintian $(lintian --version | awk '{print $2}') on $deb:"
lintian --display-info --pedantic --fail-on error "$deb"
echo "lintian: no error"

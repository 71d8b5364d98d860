#!/bin/sh
# Tries the Debian package as a user would on a fresh Debian 12 machine without the build tools
# (run as root): installs it with apt-get, runs the command-line tool on the simulated analyser,
# starts the desktop program under Xvfb, then purges the package and checks that nothing of it is
# left but the user's own files. scripts/fresh-package-test.sh runs it in a new chroot.
# Usage: scripts/test-package.sh [dist/zuvgaz_VERSION_ARCH.deb]
set -eu
cd "$(dirname "$0")/.."
deb=${1:-$(ls -t dist/zuvgaz_*.deb | head -n 1)}
case $deb in /*) ;; *) deb=$PWD/$deb ;; esac
export DEBIAN_FRONTEND=noninteractive
work=$(mktemp -d)
step() { printf '\n== %s\n' "$*"; }
fail() {
    echo "FAILED: $*"
    exit 1
}

installed_packages() { dpkg-query -W -f='${db:Status-Abbrev} ${Package}\n' | awk '$1 == "ii" {print $2}' | sort; }

step "The machine has no build tools"
for tool in cmake c++ g++ make moc qmake6; do
    command -v "$tool" >/dev/null && fail "$tool is installed"
done
installed_packages | grep -- '-dev$' && fail "-dev packages are installed"
echo "none of cmake, c++, g++, make, moc, qmake6, Qt or library -dev packages"
installed_packages > "$work/before"

step "apt-get install $(basename "$deb")"
apt-get update -q >/dev/null
apt-get install -y -q "$deb" 2>&1 | grep -E '^(Setting up|The following NEW|Need to get|E:)' || true
dpkg-query -W -f='${Status}\n' zuvgaz | grep -q "install ok installed" || fail "zuvgaz not installed"
dpkg-query -W -f='Version: ${Version}\nDepends: ${Depends}\nRecommends: ${Recommends}\n' zuvgaz
dpkg -L zuvgaz | sort > "$work/files"
echo "files:"
sed 's/^/  /' "$work/files"

step "Programs, manual pages, completion, metadata"
zuvgaz --version
zuvgaz-cli --version
version=$(dpkg-query -W -f='${Version}' zuvgaz)
zuvgaz --version | grep -qx "zuvgaz, версия $version" || fail "zuvgaz --version is not $version"
zuvgaz-cli --version | grep -qx "zuvgaz-cli, версия $version" || fail "zuvgaz-cli --version is not $version"
for page in zuvgaz zuvgaz-cli; do
    gzip -t "/usr/share/man/man1/$page.1.gz" || fail "manual page $page(1)"
    zcat "/usr/share/man/man1/$page.1.gz" | grep -q "^\.TH .*\"zuvgaz $version\"" || fail "$page(1) version"
done
echo "manual pages zuvgaz(1), zuvgaz-cli(1): gzip intact, version $version"
bash -n /usr/share/bash-completion/completions/zuvgaz-cli || fail "completion"
echo "completion: bash -n clean"
ls /usr/share/metainfo/*.metainfo.xml
for plugin in libqsqlite.so libqsqlpsql.so libqxcb.so; do
    find /usr/lib -path "*/qt6/plugins/*" -name "$plugin" | grep -q . || fail "Qt plug-in $plugin missing"
done
echo "Qt plug-ins present: SQLite and PostgreSQL drivers, xcb platform"
for family in "Liberation Sans" "DejaVu Sans"; do
    fc-match "$family" | grep -q "$family" || fail "font $family missing"
done
echo "fonts: $(fc-match 'Liberation Sans'); $(fc-match 'DejaVu Sans')"
command -v xdg-open >/dev/null || fail "xdg-open missing"
if command -v pg_ctl >/dev/null || ls /usr/lib/postgresql >/dev/null 2>&1; then
    fail "the PostgreSQL server was installed"
fi
echo "PostgreSQL server: not installed"

step "zuvgaz-cli --simulate main"
cd "$work"
zuvgaz-cli --simulate main > main.txt 2> main.err || {
    cat main.txt main.err
    fail "zuvgaz-cli --simulate main exited $?"
}
cat main.txt
[ -s main.err ] && { echo "(standard error:)"; cat main.err; }
grep -q "^Идентификатор  *[0-9A-F]" main.txt || fail "no device identifier in the main data"

step "zuvgaz-cli --simulate all --pdf, --xlsx; events --csv"
zuvgaz-cli --simulate --sim-events 30 --sim-measurements 20 all --pdf report.pdf > /dev/null ||
    fail "all --pdf"
zuvgaz-cli --simulate --sim-events 30 --sim-measurements 20 all --xlsx book > /dev/null ||
    fail "all --xlsx"
zuvgaz-cli --simulate --sim-events 30 events --csv events.csv > /dev/null || fail "events --csv"
head -c 5 report.pdf | grep -q "%PDF-" || fail "report.pdf is no PDF"
ls -l report.pdf book.xlsx events.csv
if zuvgaz-cli --help | grep -q -- "--history"; then
    step "History (SQLite driver)"
    zuvgaz-cli --simulate --history "sqlite:$work/history.sqlite" main > /dev/null || fail "main --history"
    zuvgaz-cli --history "sqlite:$work/history.sqlite" history devices || fail "history devices"
fi
cd - >/dev/null

step "zuvgaz under Xvfb"
installed_packages > "$work/with-package"
apt-get install -y -q --no-install-recommends xvfb xauth x11-utils x11-apps >/dev/null
installed_packages > "$work/with-tools"
# The desktop program waits at its password window; a few seconds show that it started, drew its
# windows and keeps running. Then it is closed.
xvfb-run -a -s "-screen 0 1280x800x24" sh -c '
    zuvgaz --simulate > "$1/zuvgaz.out" 2>&1 &
    pid=$!
    sleep 6
    kill -0 $pid || { echo "zuvgaz ended early"; exit 1; }
    xwininfo -root -tree | grep -E "\"(PasswordForm|StartImage)\"" | sed "s/^ */  window /"
    xwd -root -silent > "$1/zuvgaz.xwd"
    kill $pid
    wait $pid || true
' sh "$work" || fail "zuvgaz under Xvfb"
echo "window picture: $work/zuvgaz.xwd"
if [ -s "$work/zuvgaz.out" ]; then
    echo "zuvgaz said:"
    sed 's/^/  /' "$work/zuvgaz.out"
fi
grep -qi "could not\|cannot\|failed\|error" "$work/zuvgaz.out" && fail "zuvgaz reported a failure"

step "apt-get remove --purge zuvgaz"
apt-get remove --purge -y -q zuvgaz 2>&1 | grep -E '^(Removing|Purging)' || true
dpkg-query -W -f='${Status}\n' zuvgaz 2>/dev/null | grep -q installed && fail "zuvgaz still known to dpkg"
dpkg -L zuvgaz >/dev/null 2>&1 && fail "dpkg -L still lists zuvgaz"
left=""
while read -r path; do
    [ -d "$path" ] && continue
    [ -e "$path" ] || [ -L "$path" ] && left="$left $path"
done < "$work/files"
[ -z "$left" ] || fail "left behind:$left"
[ -e /usr/share/doc/zuvgaz ] && fail "/usr/share/doc/zuvgaz left behind"
echo "none of the package's files is left"
found=$(find / -xdev \( -path /proc -o -path /root -o -path /tmp -o -path "$work" \) -prune -o \
    -iname '*zuvgaz*' -print)
[ -z "$found" ] || fail "left behind: $found"
echo "no file named *zuvgaz* outside /root and /tmp; the user's own files stay:"
find /root/.config /root/.local -maxdepth 3 -ipath '*zuv*' 2>/dev/null | sed 's/^/  /'

step "The test tools purged too, then apt-get autoremove --purge: the machine as before"
apt-get purge -y -q xvfb xauth x11-utils x11-apps >/dev/null
apt-get autoremove --purge -y -q >/dev/null
installed_packages > "$work/after"
if ! cmp -s "$work/before" "$work/after"; then
    diff "$work/before" "$work/after" || true
    fail "the installed packages differ from those before the install"
fi
echo "installed packages: the same $(wc -l < "$work/after") as before the install"

printf '\nPACKAGE TEST PASSED\n'

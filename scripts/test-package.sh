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
# apt-get's and the maintainer scripts' remarks on a chroot (no terminal for the log, no init
# system, delayed configuration), left out.
quiet_apt() { grep -v "Can not write log\|^debconf: delaying\|invoke-rc.d:\|^rmdir: failed" || true; }

installed_packages() { dpkg-query -W -f='${db:Status-Abbrev} ${Package}\n' | awk '$1 == "ii" {print $2}' | sort; }

step "The machine has no build tools"
for tool in cmake c++ g++ make moc qmake6; do
    command -v "$tool" >/dev/null && fail "$tool is installed"
done
installed_packages | grep -- '-dev$' && fail "-dev packages are installed"
echo "none of cmake, c++, g++, make, moc, qmake6, Qt or library -dev packages"

# What the test itself uses, none of it needed by the package: installed first, so that what the
# package brings and takes away can be measured against the machine as it is then.
step "Test tools: Xvfb, X utilities, xdotool, man-db, bash-completion"
apt-get update -q >/dev/null
apt-get install -y -q --no-install-recommends xvfb xauth x11-utils x11-apps xdotool man-db \
    bash-completion 2>&1 | quiet_apt >/dev/null
installed_packages > "$work/before"
echo "$(wc -l < "$work/before") packages installed"

step "apt-get install $(basename "$deb")"
apt-get install -y -q "$deb" 2>&1 | quiet_apt | grep -E '^(Setting up|The following NEW|Need to get|E:)' || true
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
    file=/usr/share/man/man1/$page.1.gz
    man -w "$page" | grep -qx "$file" || fail "man does not find $page(1)"
    # Formatted as a local file: man keeps no formatted copy of it in its cache.
    warnings=$(MANWIDTH=80 man --warnings -l "$file" 2>&1 >/dev/null)
    [ -z "$warnings" ] || fail "$page(1): $warnings"
    MANWIDTH=80 man -l "$file" 2>/dev/null | tail -n 1 | grep -q "zuvgaz $version" || fail "$page(1) version"
    echo "$(whatis "$page")"
done
echo "manual pages: found by man, formatted without a warning, version $version"
bash -c '. /usr/share/bash-completion/bash_completion
    _completion_loader zuvgaz-cli
    complete -p zuvgaz-cli' || fail "bash does not load the completion of zuvgaz-cli"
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

step "History: SQLite, and the PostgreSQL driver without a server"
zuvgaz-cli --simulate --sim-events 30 --history "sqlite:$work/history.sqlite" events > /dev/null ||
    fail "events --history"
zuvgaz-cli --history "sqlite:$work/history.sqlite" history devices || fail "history devices"
# No server listens there: the driver must load and then fail to connect.
if zuvgaz-cli --history "postgresql://zuvgaz@127.0.0.1:9/zuvgaz?connect_timeout=3" \
    history devices > /dev/null 2> pg.err; then
    fail "history devices on no server succeeded"
fi
sed 's/^/  /' pg.err
grep -q "Нет драйвера" pg.err && fail "the PostgreSQL driver is missing"
cd - >/dev/null

step "zuvgaz under Xvfb"
# The desktop program opens its password window; after a few seconds "Отмена" is clicked, which
# ends the program, as a user would.
xvfb-run -a -s "-screen 0 1280x800x24" sh -c '
    zuvgaz --simulate > "$1/zuvgaz.out" 2>&1 &
    pid=$!
    sleep 6
    kill -0 $pid || { echo "zuvgaz ended early"; exit 1; }
    xwininfo -root -tree | grep -E "\"(PasswordForm|StartImage)\"" | sed "s/^ */  window /"
    xwd -root -silent > "$1/zuvgaz.xwd"
    window=$(xdotool search --name "^PasswordForm\$" | head -n 1)
    xdotool mousemove --window "$window" 45 179 click 1
    for i in 1 2 3 4 5 6 7 8 9 10; do kill -0 $pid 2>/dev/null || break; sleep 1; done
    if kill -0 $pid 2>/dev/null; then kill $pid; echo "zuvgaz did not end on Отмена"; exit 1; fi
    wait $pid
    status=$?
    echo "  closed with Отмена: zuvgaz exited $status"
    [ $status -eq 0 ]
' sh "$work" || fail "zuvgaz under Xvfb"
echo "picture of the screen: $work/zuvgaz.xwd"
if [ -s "$work/zuvgaz.out" ]; then
    echo "zuvgaz said:"
    sed 's/^/  /' "$work/zuvgaz.out"
fi
grep -qi "could not\|cannot\|failed\|error" "$work/zuvgaz.out" && fail "zuvgaz reported a failure"

step "apt-get remove --purge zuvgaz"
apt-get remove --purge -y -q zuvgaz 2>&1 | quiet_apt | grep -E '^(Removing|Purging)' || true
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

step "apt-get autoremove --purge: the machine's packages as before the install"
apt-get autoremove --purge -y -q 2>&1 | quiet_apt | grep -c '^Removing' | sed 's/$/ packages removed/'
installed_packages > "$work/after"
missing=$(comm -23 "$work/before" "$work/after")
[ -z "$missing" ] || fail "packages gone that were there before: $missing"
# apt keeps every installed package that is one of the alternatives of an installed package's
# dependency ("fonts-dejavu-core | fonts-liberation2 | ..."): such a package, installed
# automatically with zuvgaz, stays, and purging it would break nothing. Anything else that stays
# is left behind by the package.
for package in $(comm -13 "$work/before" "$work/after"); do
    apt-mark showauto "$package" | grep -qx "$package" || fail "$package stays, marked manual"
    by=$(apt-cache rdepends --installed "$package" | sed -n 's/^ |//p' | paste -sd ' ')
    [ -n "$by" ] || fail "$package stays, needed by no installed package"
    echo "kept by apt: $package, an alternative in the dependencies of $by"
done
echo "installed packages: all $(wc -l < "$work/before") of before the install; none other stays but what apt keeps as told above"

printf '\nPACKAGE TEST PASSED\n'

#!/usr/bin/env bash
# Measures the processor time the desktop program uses while it sits idle with the link up
# to the simulated analyser. Runs it on a private Xvfb display, drives it with xdotool
# (password, scan, connect), then reads utime+stime from /proc before and after a quiet spell.
#
# Usage: bench/idle_cpu.sh [BINARY] [SECONDS]
#   BINARY   the desktop program (default build/src/app/zuvgaz)
#   SECONDS  how long to measure (default 30)
# Env: SCREENSHOT  where to keep the picture taken once the link is up
#                  (default ${TMPDIR:-/tmp}/idle_cpu_link.png)
# Needs: Xvfb, xdotool, ImageMagick (import, convert); installed with apt-get when run as root.
set -eu

BIN=${1:-build/src/app/zuvgaz}
SECS=${2:-30}
SHOT=${SCREENSHOT:-${TMPDIR:-/tmp}/idle_cpu_link.png}
PASSWORD=Vrelom                      # TPasswordForm::password()
MAIN_TITLE='Газоанализатор ЗУВ-ЖЛ'
CLIENT_H=657                         # the main window's client area; the menu bar is the rest
BTN1_X=200 BTN1_Y=23 BTN1_W=145 BTN1_H=25

die() { echo "idle_cpu: $*" >&2; exit 1; }

need() { # command, Debian package
    command -v "$1" >/dev/null 2>&1 && return
    [ "$(id -u)" = 0 ] || die "$1 is missing: apt-get install $2"
    DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "$2" >/dev/null ||
        die "could not install $2"
}
need Xvfb xvfb
need xdotool xdotool
need import imagemagick

[ -x "$BIN" ] || die "no program at $BIN"

WORK=$(mktemp -d)
XPID='' APID=''
cleanup() {
    set +e   # a killed child's exit status must not cut the cleanup short
    [ -n "$APID" ] && kill "$APID" 2>/dev/null && wait "$APID" 2>/dev/null
    [ -n "$XPID" ] && kill "$XPID" 2>/dev/null && wait "$XPID" 2>/dev/null
    rm -rf "$WORK"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# -displayfd lets the server pick a free display, so parallel runs do not collide.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$WORK/display" 2>"$WORK/xvfb.log" &
XPID=$!
for _ in $(seq 50); do [ -s "$WORK/display" ] && break; sleep 0.1; done
[ -s "$WORK/display" ] || die "Xvfb did not start: $(cat "$WORK/xvfb.log")"
DISPLAY=":$(cat "$WORK/display")"
export DISPLAY

# Private settings, so the run neither reads nor changes the user's own.
mkdir -m 700 "$WORK/cfg" "$WORK/run"
APPDATA="$WORK/cfg" XDG_CONFIG_HOME="$WORK/cfg" XDG_RUNTIME_DIR="$WORK/run" \
    QT_QPA_PLATFORM=xcb "$BIN" --simulate >"$WORK/app.log" 2>&1 &
APID=$!

alive() { kill -0 "$APID" 2>/dev/null || die "the program ended; its output: $(cat "$WORK/app.log")"; }

# Waits up to $2 seconds for a visible window titled exactly $1 and prints its id.
window() {
    local end=$((SECONDS + $2)) id
    while [ "$SECONDS" -le "$end" ]; do
        alive
        id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n1) || true
        [ -n "$id" ] && { echo "$id"; return; }
        sleep 0.2
    done
    die "no window \"$1\" after $2 s"
}

# Clicks at x,y inside window $1 (relative moves need no window manager and no frame offsets).
click() { xdotool mousemove --sync --window "$1" "$2" "$3" click 1; }

# Fingerprint of the caption area of Button1, to tell whether its text changed.
button1() { import -window "$W" -crop "${BTN1_W}x${BTN1_H}+${BTN1_X}+$((MENU_H + BTN1_Y))" rgb:- | md5sum; }

PW=$(window PasswordForm 30)
xdotool windowfocus --sync "$PW"
xdotool type --delay 30 "$PASSWORD"
# Enter and Esc do nothing there, and Tab reaches "Отмена" first, so OK (158,167 75x25) is clicked.
click "$PW" 195 179

W=$(window "$MAIN_TITLE" 30)         # after the 3 s splash
MENU_H=$(( $(xdotool getwindowgeometry --shell "$W" | sed -n 's/^HEIGHT=//p') - CLIENT_H ))
[ "$MENU_H" -gt 0 ] || die "unexpected main window height"

click "$W" 40 $((MENU_H / 2))         # "Поиск газоанализатора", the first menu entry
sleep 3.5                            # the scan takes 2 s
alive
before=$(button1)
click "$W" $((BTN1_X + BTN1_W / 2)) $((MENU_H + BTN1_Y + BTN1_H / 2))   # "Установить связь"
sleep 2                              # let the link settle
alive
import -window root "$SHOT"
[ "$(button1)" != "$before" ] ||
    die "Button1 did not change after connecting; link not up? see $SHOT"
others=$(xdotool search --onlyvisible --name . 2>/dev/null | grep -cvx "$W") || true
[ "$others" = 0 ] || echo "idle_cpu: warning: $others other window(s) open, see $SHOT" >&2

# utime and stime are fields 14 and 15; the name in field 2 may hold spaces, so cut after ')'.
ticks() { sed 's/.*) //' "/proc/$APID/stat" | awk '{ print $12 + $13 }'; }
t0=$(ticks) s0=$(date +%s.%N)
sleep "$SECS"
alive
t1=$(ticks) s1=$(date +%s.%N)

awk -v t0="$t0" -v t1="$t1" -v s0="$s0" -v s1="$s1" -v hz="$(getconf CLK_TCK)" 'BEGIN {
    wall = s1 - s0; cpu = (t1 - t0) / hz
    printf "idle with link up: %.1f s, %.2f s CPU, %.2f %% of a core\n", wall, cpu, 100 * cpu / wall
}'
echo "screenshot: $SHOT"

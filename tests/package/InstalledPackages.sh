#!/usr/bin/env bash
# Builds the two .deb packages from a build tree, unpacks them into a temporary root and runs what was
# unpacked: the server on a free loopback port with a fresh seeded database, and the terminal headless
# for its smoke run against it. The terminal gets no --home: it has to find its program folder from
# where it was installed, as when it is started from the desktop menu.
#
# With --walk-through the database is not seeded: it is set up as the README's install section tells a
# technician, with the installed kalvo-admin (a shop, a counter, an operator, a trader, the installed
# sample feed), and the terminal logs on as that operator and bets on the imported matches.
#
# Usage: InstalledPackages.sh BUILD_DIR [--walk-through]. Exit status 77 (skipped) when cpack or dpkg-deb
# is missing.
set -euo pipefail
BUILD="$(cd "$1" && pwd)"
WALK_THROUGH=0
[ "${2:-}" = --walk-through ] && WALK_THROUGH=1
USER_NAME="${KALVO_DEMO_USER:-demo}"
PASSWORD="${KALVO_DEMO_PASSWORD:-demo1234}"
if [ "$WALK_THROUGH" = 1 ]; then
    USER_NAME=anna
    PASSWORD=counter-one-pass
fi

skip() {
    echo "SKIPPED: $*"
    exit 77
}
fail() {
    echo "FAILED: $*" >&2
    exit 1
}
for tool in cpack dpkg-deb; do
    command -v "$tool" >/dev/null || skip "$tool is not installed (Debian packages cmake and dpkg)"
done

WORK="$(mktemp -d "${TMPDIR:-/tmp}/kalvo-package.XXXXXX")"
SERVER_PID=""
cleanup() {
    if [ -n "$SERVER_PID" ]; then
        kill -TERM "$SERVER_PID" 2>/dev/null || true
        wait "$SERVER_PID" 2>/dev/null || true
    fi
    rm -rf "$WORK"
}
trap cleanup EXIT

cpack --config "$BUILD/CPackConfig.cmake" -B "$WORK/packages" >"$WORK/cpack.log" 2>&1 ||
    { cat "$WORK/cpack.log"; fail "cpack could not build the packages"; }

ROOT="$WORK/root"
mkdir -p "$ROOT" "$WORK/control"
for name in kalvo-terminal kalvo-server; do
    debs=("$WORK/packages/${name}_"*.deb)
    deb="${debs[0]}"
    [ -f "$deb" ] || { ls "$WORK/packages"; fail "no $name package"; }
    echo "$(basename "$deb"): Depends: $(dpkg-deb -f "$deb" Depends)"
    dpkg-deb -x "$deb" "$ROOT"
    dpkg-deb -e "$deb" "$WORK/control/$name"
done

# What an installation needs beyond the two programs.
expect_file() { [ -e "$ROOT/$1" ] || fail "the packages do not install $1"; }
expect_line() { grep -qxF "$2" "$ROOT/$1" || fail "$1 lacks the line: $2"; }
for file in usr/share/kalvo/terminal/BtnBlank1.jpg usr/share/kalvo/terminal/BtnBlank2.jpg \
    usr/share/kalvo/terminal/uninstall.ini usr/share/kalvo/terminal/MarrowParams.ini \
    usr/share/applications/kalvo-terminal.desktop usr/share/icons/hicolor/scalable/apps/kalvo-terminal.svg \
    etc/kalvo/kalvo-server.conf usr/bin/kalvo-admin usr/share/kalvo/server/FEED.md \
    usr/share/kalvo/server/sample-fixtures.csv; do
    expect_file "$file"
done
[ -L "$ROOT/usr/share/kalvo/terminal/Kalvoterminal40.ini" ] || fail "the terminal file is not a link to /etc"
expect_line usr/share/applications/kalvo-terminal.desktop "Exec=kalvo-terminal"
UNIT="$ROOT/usr/lib/systemd/system/kalvo-server.service"
expect_line usr/lib/systemd/system/kalvo-server.service "User=kalvo-server"
grep -q '^ExecStart=/usr/bin/kalvo-server --db /var/lib/kalvo-server/' "$UNIT" || fail "the unit's ExecStart"
for script in postinst prerm postrm; do
    [ -x "$WORK/control/kalvo-server/$script" ] || fail "the server package has no $script"
    sh -n "$WORK/control/kalvo-server/$script" || fail "the server's $script is not a valid shell script"
done
# systemd's own reading of the unit: a misspelt setting is only warned about, so any complaint naming
# the unit fails (what it says about the machine it runs on does not).
if command -v systemd-analyze >/dev/null; then
    sed "s|/usr/bin/kalvo-server|$ROOT/usr/bin/kalvo-server|" "$UNIT" >"$WORK/kalvo-server.service"
    complaints="$(systemd-analyze verify "$WORK/kalvo-server.service" 2>&1 | grep -F kalvo-server.service)" || true
    [ -z "$complaints" ] || fail "systemd finds fault with the unit: $complaints"
fi
grep -qxF /etc/kalvo/kalvo-server.conf "$WORK/control/kalvo-server/conffiles" || fail "server conffiles"
grep -qxF /etc/kalvo/terminal/MarrowParams.ini "$WORK/control/kalvo-terminal/conffiles" || fail "terminal conffiles"

# The server's maintainer scripts, run against stand-ins for every command they call. PATH holds only
# the stand-ins, so nothing on this machine changes: configure makes the user and the database folder,
# remove keeps both, purge deletes them.
STUBS="$WORK/stubs"
mkdir -p "$STUBS"
cat >"$STUBS/stand-in" <<'STANDIN'
#!/bin/sh
echo "${0##*/} $*" >>"$CALLS"
[ "${0##*/}" != getent ] || [ "$USER_EXISTS" = 1 ]
STANDIN
chmod +x "$STUBS/stand-in"
for command in getent adduser install deluser delgroup rm deb-systemd-helper deb-systemd-invoke systemctl; do
    ln -s stand-in "$STUBS/$command"
done
run_script() { # script, action, whether the user exists already
    CALLS="$WORK/calls-$1-$2"
    : >"$CALLS"
    CALLS="$CALLS" USER_EXISTS="$3" PATH="$STUBS" /bin/sh "$WORK/control/kalvo-server/$1" "$2" ||
        fail "the server's $1 $2 failed"
}
run_script postinst configure 0
grep -q '^adduser --system .* kalvo-server$' "$CALLS" || fail "postinst does not create the service user"
grep -qxF 'install -d -o kalvo-server -g kalvo-server -m 0750 /var/lib/kalvo-server' "$CALLS" ||
    fail "postinst does not create the database folder"
run_script postrm remove 1
! grep -qE '^(rm|deluser|delgroup) ' "$CALLS" || fail "removing the server deletes its database or user"
run_script postrm purge 1
grep -qxF 'rm -rf /var/lib/kalvo-server' "$CALLS" || fail "purging the server keeps its database"
grep -qxF 'deluser --quiet --system kalvo-server' "$CALLS" || fail "purging the server keeps its user"

# The technician's steps of the README, on a fresh database: the installed tool, the installed sample.
# Each step is chained: set -e does not stop a function that runs as the left of ||.
walk_through() {
    admin() { "$ROOT/usr/bin/kalvo-admin" --db "$WORK/kalvo.db" --by technician "$@"; }
    admin shop add --name "Harbour Bets" --currency EUR --time-zone Europe/Dublin --country IE \
        --receipt-header "Harbour Bets - 1 Quay Street" --win-tax 10 --win-tax-from 1000 &&
        admin counter add --shop 1 --name "Counter 1" --number 1 --max-stake 500 &&
        printf '%s\n' "$PASSWORD" | admin operator add "$USER_NAME" --counter 1 &&
        printf '%s\n' trader-one-pass | admin trader add tom --shops 1 &&
        admin import-fixtures "$ROOT/usr/share/kalvo/server/sample-fixtures.csv" &&
        admin import-fixtures "$ROOT/usr/share/kalvo/server/sample-fixtures.csv" | tee "$WORK/again.log" &&
        grep -qxF "sets: 0 added, 0 changed; events: 0 added, 0 changed; prices: 0 added, 0 changed" \
            "$WORK/again.log" &&
        [ "$(admin audit | grep -c $'\ttechnician\t')" = 6 ]
}
SEED=(--seed)
if [ "$WALK_THROUGH" = 1 ]; then
    walk_through >"$WORK/admin.log" 2>&1 || { cat "$WORK/admin.log"; fail "the install walk-through's kalvo-admin steps"; }
    SEED=()
fi

# The installed server, on a fresh database of its own.
"$ROOT/usr/bin/kalvo-server" --db "$WORK/kalvo.db" "${SEED[@]}" --listen 127.0.0.1:0 >"$WORK/server.log" 2>&1 &
SERVER_PID=$!
BASE_URL=""
for _ in $(seq 1 300); do
    BASE_URL="$(sed -n 's/^kalvo-server listening on \(http:[^ ]*\)$/\1/p' "$WORK/server.log")"
    [ -n "$BASE_URL" ] && break
    kill -0 "$SERVER_PID" 2>/dev/null || { cat "$WORK/server.log"; fail "the installed server did not start"; }
    sleep 0.1
done
[ -n "$BASE_URL" ] || fail "the installed server did not report its address"

# The administrator's step: the installed configuration names this server.
HOSTPORT="${BASE_URL#http://}"
sed -i -e "s|^SCRIPT_HOST_NAME=.*|SCRIPT_HOST_NAME=$HOSTPORT|" -e "s|^WEB_ROOT_BASE=.*|WEB_ROOT_BASE=$HOSTPORT|" \
    "$ROOT/etc/kalvo/terminal/MarrowParams.ini"

# The installed terminal, started from a folder that holds none of its files.
mkdir -p "$WORK/out" "$WORK/elsewhere"
status=0
(cd "$WORK/elsewhere" &&
    env -u KALVO_HOME XDG_CONFIG_HOME="$WORK/config" XDG_DATA_HOME="$WORK/data" QT_QPA_PLATFORM=offscreen \
        QTWEBENGINE_DISABLE_SANDBOX=1 KALVO_AUTOLOGON_USER="$USER_NAME" KALVO_AUTOLOGON_PASSWORD="$PASSWORD" \
        timeout 120 "$ROOT/usr/bin/kalvo-terminal" --smoke="$WORK/out/smoke.png") >"$WORK/terminal.log" 2>&1 ||
    status=$?
VERSION="$("$ROOT/usr/bin/kalvo-server" --version)"
if ! grep -q "^title: .* V $VERSION - Logged in as: " "$WORK/terminal.log"; then
    cat "$WORK/terminal.log"
    fail "the installed terminal did not log on as $USER_NAME (exit status $status)"
fi
grep -m1 '^title: ' "$WORK/terminal.log"
grep -qx "bet placed" "$WORK/terminal.log" || { cat "$WORK/terminal.log"; fail "the smoke run placed no bet"; }
echo "the installed terminal logged on to the installed server and placed a bet"

#!/usr/bin/env bash
# Start-up figures of the terminal against a fresh kalvo-server under Xvfb: wall time from process
# start to the logon dialog on screen (printed by the KALVO_TIMING hook) and the peak resident memory
# of a run that logs on and shows the main page (/usr/bin/time -v), with and without the web engine.
# Usage: bench/measure_startup.sh [RUNS]   (BUILD_DIR defaults to build/)
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD_DIR="${BUILD_DIR:-$ROOT/build}"
RUNS="${1:-3}"
WORK="$(mktemp -d "${TMPDIR:-/tmp}/kalvo-measure.XXXXXX")"
SERVER_PID=""
cleanup() {
    [ -n "$SERVER_PID" ] && kill "$SERVER_PID" 2>/dev/null && wait "$SERVER_PID" 2>/dev/null || true
    rm -rf "$WORK"
}
trap cleanup EXIT

"$BUILD_DIR/server/kalvo-server" --db "$WORK/kalvo.db" --seed --listen 127.0.0.1:0 >"$WORK/server.log" 2>&1 &
SERVER_PID=$!
BASE=""
for _ in $(seq 1 100); do
    BASE="$(sed -n 's/^kalvo-server listening on \(http:[^ ]*\)$/\1/p' "$WORK/server.log")"
    [ -n "$BASE" ] && break
    sleep 0.1
done
[ -n "$BASE" ] || { echo "the server did not start" >&2; exit 1; }
HOSTPORT="${BASE#http://}"
printf '; measure\n;\nSERVSELECTION=1\nUSE_SSL=0\nSCRIPT_HOST_NAME=%s\nASPPATH=/scripts/\nWEB_ROOT_BASE=%s\nWEB_ROOT_PATH=/web\nMAINPAGEURL=/main\nTIMEOUT=30\n' \
    "$HOSTPORT" "$HOSTPORT" >"$WORK/MarrowParams.ini"
cp "$ROOT/data/Kalvoterminal40.ini" "$WORK/"
printf 'AppName=Kalvo388\nAppVersion=%s\nUpdateURL=%s/web/version.txt\n' \
    "$("$BUILD_DIR/server/kalvo-server" --version)" "$BASE" >"$WORK/uninstall.ini"

cd "$WORK"
for engine in 0 1; do
    for run in $(seq 1 "$RUNS"); do
        # A fresh settings folder each run: the first start also downloads the display texts.
        rm -rf "$WORK/config"
        XDG_CONFIG_HOME="$WORK/config" KALVO_TIMING=1 KALVO_NO_WEBENGINE=$((1 - engine)) \
            KALVO_AUTOLOGON_USER=demo KALVO_AUTOLOGON_PASSWORD=demo1234 QTWEBENGINE_DISABLE_SANDBOX=1 \
            xvfb-run -a -s "-screen 0 1280x800x24" /usr/bin/time -v \
            "$BUILD_DIR/kalvo-terminal" --home "$WORK" --smoke="$WORK/shot.png" >"$WORK/run.log" 2>&1 || true
        shown="$(sed -n 's/^timing: logon dialog shown after \([0-9]*\) ms$/\1/p' "$WORK/run.log")"
        peak="$(sed -n 's/^\s*Maximum resident set size (kbytes): \([0-9]*\)$/\1/p' "$WORK/run.log")"
        echo "web engine $engine run $run: logon dialog after ${shown:-?} ms, peak RSS ${peak:-?} kB"
    done
done

#!/bin/sh
# tapete --headless runs the frames it is told to, at 60 per second, keeps its store in the data
# directory, starts again on the same store, and ends in order on SIGTERM.
set -u
app=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*"; cat "$tmp/out" 2>/dev/null; exit 1; }

start=$(date +%s%N)
"$app" --headless --data-dir "$tmp/data" --frames 120 >"$tmp/out" 2>&1
rc=$?
elapsed_ms=$(( ($(date +%s%N) - start) / 1000000 ))
[ "$rc" -eq 0 ] || fail "exit code $rc"
[ -f "$tmp/data/settings.db" ] || fail "no settings.db in the data directory"
# 120 frames at 60 per real second cannot take less than two seconds.
[ "$elapsed_ms" -ge 1900 ] || fail "120 frames took ${elapsed_ms} ms: frames are not paced"

"$app" --headless --data-dir "$tmp/data" --frames 1 >"$tmp/out" 2>&1 || fail "second start failed"
ls "$tmp/data" | grep -q corrupt && fail "the store of the first run was moved aside"

"$app" --headless --data-dir "$tmp/data" >"$tmp/out" 2>&1 &
pid=$!
sleep 1
kill -TERM "$pid"
wait "$pid"
rc=$?
[ "$rc" -eq 0 ] || fail "exit code $rc after SIGTERM"
echo "ok"

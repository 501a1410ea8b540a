#!/bin/sh
# tapete plays three whole matches by itself; then the trace is checked against the stored counters.
set -u
TAPETE="$1"
CHECK="$2"
DIR="$3"
rm -rf "$DIR"
mkdir -p "$DIR/data"
# A server address where nothing listens: a game server another test may be running must not
# reach this offline run.
"$TAPETE" --headless --start bots --autoplay --speed 50 --matches 3 \
  --trace "$DIR/t.jsonl" --data-dir "$DIR/data" --server ws://127.0.0.1:9 > "$DIR/out.txt" 2>&1
rc=$?
if [ "$rc" -ne 0 ]; then
  echo "tapete exited with $rc"
  cat "$DIR/out.txt"
  exit 1
fi
exec "$CHECK" "$DIR/t.jsonl" "$DIR/data" 3

#!/bin/sh
# Without a display and without --headless, tapete says so, points to --headless and fails;
# a bad option value ends with exit code 2 and names the option.
set -u
app=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*"; cat "$tmp/out"; exit 1; }

env -u DISPLAY -u WAYLAND_DISPLAY "$app" --data-dir "$tmp/data" --frames 5 >"$tmp/out" 2>&1
rc=$?
[ "$rc" -ne 0 ] || fail "exit code 0 without a display"
grep -q "No display" "$tmp/out" || fail "no 'No display' message"
grep -q -- "--headless" "$tmp/out" || fail "the message does not point to --headless"

# A display that is named but cannot be reached is no display either.
env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER DISPLAY=:4321 "$app" --data-dir "$tmp/data" --frames 5 >"$tmp/out" 2>&1
rc=$?
[ "$rc" -ne 0 ] || fail "exit code 0 with an unreachable display"
grep -q "No display" "$tmp/out" || fail "no 'No display' message for an unreachable display"

for bad in "--speed fast" "--start online" "--frames 0" "--server http://x:1" "--nonsense"; do
    # shellcheck disable=SC2086
    "$app" --headless --data-dir "$tmp/data" $bad >"$tmp/out" 2>&1
    rc=$?
    [ "$rc" -eq 2 ] || fail "'$bad' gave exit code $rc, not 2"
    opt=${bad%% *}
    grep -q -- "$opt" "$tmp/out" || fail "'$bad': the message does not name $opt"
done
echo "ok"

#!/bin/sh
# packages.sh BUILD_DIR WORK_DIR
set -u
BUILD="$1"
WORK="$2"
rm -rf "$WORK"
mkdir -p "$WORK"
fail() {
  echo "FAIL: $*"
  exit 1
}

cpack --config "$BUILD/CPackConfig.cmake" -B "$WORK/cpack" > "$WORK/cpack.log" 2>&1 || {
  cat "$WORK/cpack.log"
  fail "cpack"
}
APP=$(ls "$WORK"/cpack/tapete_*.deb 2>/dev/null)
SERVER=$(ls "$WORK"/cpack/tapete-server_*.deb 2>/dev/null)
[ -f "$APP" ] || fail "no tapete .deb in $(ls "$WORK/cpack")"
[ -f "$SERVER" ] || fail "no tapete-server .deb in $(ls "$WORK/cpack")"

# What each package says it needs: the libraries it links, and what its scripts call.
dpkg-deb -f "$APP" Depends | grep -q 'libsdl2-2.0-0' || fail "tapete does not depend on SDL2: $(dpkg-deb -f "$APP" Depends)"
dpkg-deb -f "$APP" Depends | grep -q 'fonts-dejavu-core' || fail "tapete does not depend on its fonts"
dpkg-deb -f "$SERVER" Depends | grep -q 'libpq5' || fail "tapete-server does not depend on libpq: $(dpkg-deb -f "$SERVER" Depends)"
dpkg-deb -f "$SERVER" Depends | grep -q 'adduser' || fail "tapete-server does not depend on adduser"

# The server's user is made, and its unit enabled, by its maintainer scripts.
for script in postinst prerm postrm conffiles; do
  dpkg-deb -I "$SERVER" "$script" > /dev/null 2>&1 || fail "tapete-server has no $script"
done
dpkg-deb -I "$SERVER" postinst | grep -q 'adduser --system' || fail "the postinst makes no system user"

for deb in "$APP" "$SERVER"; do
  lintian --fail-on error --allow-root --tag-display-limit 0 "$deb" > "$WORK/lintian.log" 2>&1
  rc=$?
  cat "$WORK/lintian.log"
  [ $rc -eq 0 ] || fail "lintian found errors in $(basename "$deb")"
done

ROOT="$WORK/root"
dpkg-deb -x "$APP" "$ROOT" || fail "unpack tapete"
dpkg-deb -x "$SERVER" "$ROOT" || fail "unpack tapete-server"
UNIT="$ROOT/usr/lib/systemd/system/tapete-server.service"
[ -f "$UNIT" ] || fail "no unit in the package"
[ -f "$ROOT/etc/default/tapete-server" ] || fail "no environment file in the package"
grep -q "^ExecStart=/usr/bin/tapete-server " "$UNIT" || fail "the unit does not start /usr/bin/tapete-server"
# Checked against this machine's systemd, with the package's own paths pointing into the unpacked
# folder (the unit checks that the programs it runs are there).
sed -e "s|=/usr/bin/|=$ROOT/usr/bin/|" -e "s|^EnvironmentFile=/etc/|EnvironmentFile=$ROOT/etc/|" "$UNIT" \
  > "$WORK/tapete-server.service"
grep -q "^ExecStart=$ROOT/usr/bin/tapete-server " "$WORK/tapete-server.service" || fail "the unit's ExecStart was not found"
systemd-analyze verify "$WORK/tapete-server.service" > "$WORK/verify.log" 2>&1
rc=$?
cat "$WORK/verify.log"
[ $rc -eq 0 ] || fail "systemd-analyze verify"
[ ! -s "$WORK/verify.log" ] || fail "systemd-analyze verify has something to say"

# The app's declared font package, as an installed system would have it.
mkdir -p "$ROOT/usr/share/fonts/truetype"
ln -s /usr/share/fonts/truetype/dejavu "$ROOT/usr/share/fonts/truetype/dejavu"
[ -f "$ROOT/usr/share/tapete/assets/fonts/DejaVuSans.ttf" ] || fail "the app's font link does not reach the font"

"$ROOT/usr/bin/tapete-server" --port 0 --db "$WORK/server.db" --games-to-win 1 --bot-delay 0.05 \
  > "$WORK/server.log" 2>&1 &
SERVER_PID=$!
trap 'kill $SERVER_PID 2>/dev/null' EXIT
PORT=""
i=0
while [ $i -lt 100 ] && [ -z "$PORT" ]; do
  PORT=$(sed -n 's/^.*tapete-server listening on 127.0.0.1:\([0-9]*\).*$/\1/p' "$WORK/server.log")
  [ -n "$PORT" ] || sleep 0.1
  i=$((i + 1))
done
[ -n "$PORT" ] || { cat "$WORK/server.log"; fail "the unpacked server did not listen"; }

timeout 120 "$ROOT/usr/games/tapete" --headless --server "ws://127.0.0.1:$PORT" --data-dir "$WORK/app" \
  --autoplay --speed 8 --start table:M-1:0 --matches 1 --trace "$WORK/app.trace" > "$WORK/app.log" 2>&1
rc=$?
[ $rc -eq 0 ] || { cat "$WORK/app.log" "$WORK/server.log"; fail "the unpacked app exited with $rc"; }
grep -q '"ev":"match"' "$WORK/app.trace" || { cat "$WORK/app.log"; fail "no finished match in the app's trace"; }
grep -q '"ev":"recv".*"name":"SincronizarDatos"' "$WORK/app.trace" || fail "the app was never identified"
echo "OK: both packages build, pass lintian, and the unpacked ones play a match"
rm -rf "$WORK"

// Reference Socket.IO client for the interop tests.
// Usage: node npm_client.js URL SCENARIO
// Prints "OK ..." and exits 0 when the scenario holds, else "FAIL ..." and 1.
const { io } = require("socket.io-client");

const [url, scenario] = process.argv.slice(2);
const options = { transports: ["websocket"], reconnection: false, forceNew: true, timeout: 3000 };

function fail(why) {
  console.log("FAIL " + why);
  process.exit(1);
}
function ok(what) {
  console.log("OK " + what);
  process.exit(0);
}
setTimeout(() => fail("timed out in " + scenario), 8000);

function connect() {
  const s = io(url, options);
  s.on("connect_error", (e) => fail("connect_error " + e.message));
  return s;
}

const scenarios = {
  // Connect, check the sid, events both ways in order.
  talk() {
    const s = connect();
    const expected = [];
    const got = [];
    let hola = null;
    s.on("hola", (p) => (hola = p));
    s.on("echo", (p) => {
      got.push(JSON.stringify(p));
      if (got.length < expected.length) return;
      if (hola === null || hola.sid !== s.id) fail("hola " + JSON.stringify(hola) + " vs " + s.id);
      for (let i = 0; i < expected.length; i++)
        if (got[i] !== expected[i]) fail("echo " + i + ": " + got[i] + " != " + expected[i]);
      ok("talk " + s.id);
    });
    s.on("connect", () => {
      console.log("CONNECTED " + s.id);
      for (let i = 0; i < 20; i++) {
        s.emit("n", i);
        expected.push(JSON.stringify(["n", i]));
      }
      s.emit("ShowMesas");
      expected.push(JSON.stringify(["ShowMesas", null]));
      const roster = { jugadores: { 0: { name: "Ana" }, 1: 0, 2: 0, 3: 0 }, juegosequiporojo: 0 };
      s.emit("own DatosJugadores", roster);
      expected.push(JSON.stringify(["own DatosJugadores", roster]));
    });
    s.on("disconnect", (r) => fail("disconnect " + r));
  },

  // Stay connected while the server pings; the client would drop a silent server.
  alive() {
    const s = connect();
    let pings = 0;
    s.io.on("ping", () => pings++);
    s.on("disconnect", (r) => fail("disconnect " + r + " after " + pings + " pings"));
    s.on("connect", () => {
      setTimeout(() => {
        if (!s.connected) fail("not connected");
        if (pings < 5) fail("only " + pings + " pings");
        ok("alive after " + pings + " pings");
      }, 2000);
    });
  },

  // A lone surrogate in a payload: our server keeps the connection and
  // echoes the text with U+FFFD in its place.
  lone() {
    const s = connect();
    s.on("disconnect", (r) => fail("disconnect " + r));
    s.on("echo", (p) => {
      const got = p[1] && p[1].mensaje;
      if (got !== "a\ufffdb") fail("echo " + JSON.stringify(p));
      ok("lone surrogate replaced");
    });
    s.on("connect", () => s.emit("MensajeChat", { nombre: "ana", mensaje: "a\ud83db" }));
  },

  // An oversized message closes that socket only.
  oversized() {
    const big = connect();
    const other = connect();
    let ready = 0;
    other.on("disconnect", (r) => fail("the other socket was dropped: " + r));
    const start = () => {
      if (++ready < 2) return;
      big.on("disconnect", (reason, details) => {
        const code = details && details.context && details.context.code;
        console.log("BIG " + reason + " " + code);
        if (code !== 1009) fail("close code " + code);
        other.emit("still", 1);
      });
      big.emit("huge", "x".repeat(5000));
    };
    other.on("echo", (p) => {
      if (JSON.stringify(p) !== JSON.stringify(["still", 1])) fail("echo " + JSON.stringify(p));
      if (big.connected) fail("big still connected");
      ok("oversized closed only its socket");
    });
    big.on("connect", start);
    other.on("connect", start);
  },
};

if (!scenarios[scenario]) fail("unknown scenario " + scenario);
scenarios[scenario]();

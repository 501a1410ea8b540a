// A scriptable crowd of npm socket.io-client connections for the server scenarios.
// stdin, one JSON array a line:
//   ["open", WHO, URL]          connect a client named WHO
//   ["emit", WHO, NAME]         an event without payload
//   ["emit", WHO, NAME, VALUE]  an event with a payload
//   ["close", WHO]
// stdout, one line per happening: WHO<TAB>open<TAB>sid, WHO<TAB>close<TAB>reason,
// WHO<TAB>ev<TAB>["name",payload] for every event received.
const { io } = require("socket.io-client");
const readline = require("readline");

const sockets = new Map();
const out = (who, what, data) => process.stdout.write(who + "\t" + what + "\t" + data + "\n");

function open(who, url) {
  const s = io(url, { transports: ["websocket"], reconnection: false, forceNew: true, timeout: 5000 });
  sockets.set(who, s);
  s.on("connect", () => out(who, "open", s.id));
  s.on("connect_error", (e) => out(who, "close", "connect_error " + e.message));
  s.on("disconnect", (r) => out(who, "close", r));
  s.onAny((name, ...args) => out(who, "ev", JSON.stringify(args.length ? [name, args[0]] : [name])));
}

readline.createInterface({ input: process.stdin }).on("line", (line) => {
  if (!line.trim()) return;
  const c = JSON.parse(line);
  if (c[0] === "open") open(c[1], c[2]);
  else if (c[0] === "emit") {
    const s = sockets.get(c[1]);
    if (c.length > 3) s.emit(c[2], c[3]);
    else s.emit(c[2]);
  } else if (c[0] === "close") sockets.get(c[1]).close();
}).on("close", () => process.exit(0));

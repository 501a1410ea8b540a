// Reference Socket.IO server for the interop tests.
// Usage: node npm_server.js [pingInterval] [pingTimeout]
// Prints "PORT n" once listening, then one line per thing it sees.
const http = require("http");
const { Server } = require("socket.io");

const pingInterval = Number(process.argv[2]) || 25000;
const pingTimeout = Number(process.argv[3]) || 20000;

const httpServer = http.createServer();
const io = new Server(httpServer, { pingInterval, pingTimeout, transports: ["websocket"] });

io.on("connection", (socket) => {
  console.log("CONNECTED " + socket.id);
  socket.emit("welcome", { id: socket.id });
  socket.onAny((name, ...args) => {
    console.log("EVENT " + JSON.stringify([name, ...args]));
    if (name === "burst") {
      for (let i = 0; i < args[0]; i++) socket.emit("seq", i);
      socket.emit("own DatosJugadores", { jugadores: { 0: 1, 1: 2, 2: 3, 3: 4 } });
      socket.emit("FinApuesta");
    } else if (name === "lone") {
      // JavaScript strings may hold an unpaired surrogate; it goes out as "\ud83d".
      socket.emit("MensajeChat", { nombre: "ana", mensaje: "a\ud83db" });
    } else if (name === "pleaseClose") {
      socket.disconnect(true);
    } else {
      socket.emit("echo", [name, ...args]);
    }
  });
  socket.on("disconnect", (reason) => console.log("DISCONNECT " + reason));
});

httpServer.listen(0, "127.0.0.1", () => {
  console.log("PORT " + httpServer.address().port);
});

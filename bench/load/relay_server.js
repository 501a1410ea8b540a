// The relay workload on the npm socket.io server: rooms of clients, every "m"
// goes to the rest of the sender's room.
// Usage: node relay_server.js [pingInterval ms]. Prints "PORT n" once listening.
const http = require("http");
const { Server } = require("socket.io");

const pingInterval = Number(process.argv[2]) || 25000;
const httpServer = http.createServer();
const io = new Server(httpServer, {
  transports: ["websocket"],
  serveClient: false,
  pingInterval,
  pingTimeout: 20000,
});

io.on("connection", (socket) => {
  let room = null;
  socket.on("join", (r) => {
    room = String(r);
    socket.join(room);
    socket.emit("joined");
  });
  socket.on("m", (payload) => {
    if (room !== null) socket.to(room).emit("m", payload);
  });
});

process.on("SIGTERM", () => process.exit(0));
httpServer.listen(0, "127.0.0.1", () => {
  console.log("PORT " + httpServer.address().port);
});

// The same relay on the npm socket.io server: "join" a room, "relay" to the whole room.
// Prints "PORT n" once listening. Run with NODE_PATH pointing at tests/interop/node_modules.
const http = require("http").createServer();
const { Server } = require("socket.io");
const io = new Server(http, { transports: ["websocket"], perMessageDeflate: false });
io.on("connection", (s) => {
  s.on("join", (sala) => {
    s.data.sala = sala;
    s.join(sala);
  });
  s.on("relay", (p) => {
    if (s.data.sala !== undefined) io.to(s.data.sala).emit("relay", p);
  });
});
http.listen(0, "127.0.0.1", () => console.log("PORT " + http.address().port));

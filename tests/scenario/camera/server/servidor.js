// Scripted Socket.IO server for the connection supervisor tests.
//   node servidor.js [port]      (no port: a free one)
// stdout, one JSON object per line:
//   {"ev":"listening","port":N}  {"ev":"connection","sid":S}
//   {"ev":"recv","sid":S,"name":E,"payload":P}  (P null for an event with its name only)
//   {"ev":"disconnect","sid":S,"reason":R}
// stdin, one JSON object per line:
//   {"emit":E,"payload":P}  to every connected socket (no "payload": the name only)
//   {"close":true}          the server disconnects every socket
//   {"quit":true}
'use strict';
const http = require('http');
const readline = require('readline');
const { Server } = require('socket.io');

const out = (o) => process.stdout.write(JSON.stringify(o) + '\n');

const httpServer = http.createServer();
const io = new Server(httpServer, { transports: ['websocket'] });

io.on('connection', (socket) => {
  out({ ev: 'connection', sid: socket.id });
  socket.onAny((name, ...args) => {
    out({ ev: 'recv', sid: socket.id, name, payload: args.length ? args[0] : null });
  });
  socket.on('disconnect', (reason) => out({ ev: 'disconnect', sid: socket.id, reason }));
});

readline.createInterface({ input: process.stdin }).on('line', (line) => {
  if (!line.trim()) return;
  let cmd;
  try {
    cmd = JSON.parse(line);
  } catch (e) {
    out({ ev: 'bad-command', line });
    return;
  }
  if (cmd.emit !== undefined) {
    if ('payload' in cmd) io.emit(cmd.emit, cmd.payload);
    else io.emit(cmd.emit);
  } else if (cmd.close) {
    io.disconnectSockets(true);
  } else if (cmd.quit) {
    io.close();
    process.exit(0);
  }
}).on('close', () => process.exit(0));

const port = process.argv[2] ? Number(process.argv[2]) : 0;
httpServer.listen(port, '127.0.0.1', () => out({ ev: 'listening', port: httpServer.address().port }));

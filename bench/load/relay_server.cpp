// The relay workload on our Socket.IO server side: rooms of clients, every "m"
// goes to the rest of the sender's room, encoded once for all of them.
// Usage: tapete-relay [--ping-interval MS]. Prints "PORT n" once listening;
// SIGINT/SIGTERM stop it.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unordered_map>
#include <vector>

#include <boost/asio/io_context.hpp>
#include <boost/asio/signal_set.hpp>

#include "platform/socketio/Server.h"

namespace sio = tapete::sio;

int main(int argc, char** argv) {
  sio::ServerOptions opt;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--ping-interval" && i + 1 < argc) {
      opt.pingInterval = std::chrono::milliseconds(std::atoll(argv[++i]));
    } else {
      std::fprintf(stderr, "usage: tapete-relay [--ping-interval MS]\n");
      return 2;
    }
  }

  // Only main runs this context, as the hint of 1 tells Asio.
  boost::asio::io_context ioc(1);
  sio::Server server(ioc, opt);
  // rooms and roomOf mirror each other: joining adds to both and disconnecting removes from both,
  // so each must change with the other.
  std::unordered_map<std::int64_t, std::vector<sio::ConnId>> rooms;
  std::unordered_map<sio::ConnId, std::int64_t> roomOf;
  std::vector<sio::ConnId> others;
  const auto joined = sio::Server::frame("joined");

  server.onEvent([&](sio::ConnId id, const sio::Event& e) {
    // A connection joins one room at most; a second join is ignored and gets no "joined" reply.
    if (e.name == "join" && e.payload.is_number_integer() && !roomOf.contains(id)) {
      const auto r = e.payload.get<std::int64_t>();
      rooms[r].push_back(id);
      roomOf.emplace(id, r);
      server.send(id, joined);
    } else if (e.name == "m") {
      const auto it = roomOf.find(id);
      if (it == roomOf.end()) return;
      // Reusing the vector keeps its capacity from one message to the next.
      others.clear();
      for (const auto m : rooms[it->second])
        if (m != id) others.push_back(m);
      server.broadcast(others, sio::Server::frame("m", e.payload));
    }
  });
  server.onDisconnect([&](sio::ConnId id, const std::string&) {
    const auto it = roomOf.find(id);
    if (it == roomOf.end()) return;
    auto& members = rooms[it->second];
    std::erase(members, id);
    // Dropping empty rooms keeps the map from growing as rooms come and go. `members` dangles
    // after this, and `it` must stay valid until here because it supplies the key.
    if (members.empty()) rooms.erase(it->second);
    roomOf.erase(it);
  });
  if (!server.start()) return 1;

  boost::asio::signal_set signals(ioc, SIGINT, SIGTERM);
  signals.async_wait([&](const boost::system::error_code&, int) {
    server.stop();
    ioc.stop();
  });
  std::printf("PORT %u\n", server.port());
  // Stdout is fully buffered on a pipe, and ioc.run() blocks; without the flush, a launcher
  // waiting for the port would time out.
  std::fflush(stdout);
  ioc.run();
  return 0;
}

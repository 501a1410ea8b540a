// A relay on our Socket.IO server side, for the load generator's comparison with the npm
// server: "join" puts the connection in a room, "relay" goes to everybody in the room.
// Prints "PORT n" once listening.
#include <cstdio>
#include <string>
#include <unordered_map>
#include <vector>

#include <boost/asio/io_context.hpp>

#include "platform/socketio/Server.h"

int main() {
  using namespace tapete::sio;
  boost::asio::io_context ioc(1);
  Server server(ioc, ServerOptions{});
  std::unordered_map<ConnId, std::string> sala;
  std::unordered_map<std::string, std::vector<ConnId>> salas;
  server.onEvent([&](ConnId id, const Event& e) {
    if (e.name == "join" && e.payload.is_string()) {
      sala[id] = e.payload.get<std::string>();
      salas[sala[id]].push_back(id);
    } else if (e.name == "relay") {
      auto s = sala.find(id);
      if (s != sala.end()) server.broadcast(salas[s->second], Server::frame("relay", e.payload));
    }
  });
  server.onDisconnect([&](ConnId id, const std::string&) {
    auto s = sala.find(id);
    if (s == sala.end()) return;
    std::erase(salas[s->second], id);
    sala.erase(s);
  });
  if (!server.start()) return 1;
  std::printf("PORT %u\n", server.port());
  std::fflush(stdout);
  ioc.run();
}

#pragma once
// "ws://HOST:PORT" addresses of a Socket.IO server.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tapete::sio {

struct WsUrl {
  std::string host;  // without brackets for IPv6
  std::uint16_t port = 80;
  std::string path = "/socket.io/";  // Engine.IO path; the query is added by the client

  std::string hostHeader() const;  // "host:port" ("[::1]:port" for IPv6)
};

// Accepts ws://host, ws://host:port, ws://host:port/ and ws://host:port/some/path/
// (the path replaces "/socket.io/"). No TLS: wss:// is refused.
std::optional<WsUrl> parseWsUrl(std::string_view url, std::string* why = nullptr);

}  // namespace tapete::sio

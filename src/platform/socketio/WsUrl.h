#pragma once
// "ws://HOST:PORT" and "wss://HOST:PORT" addresses of a Socket.IO server.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tapete::sio {

struct WsUrl {
  std::string host;  // without brackets for IPv6
  std::uint16_t port = 80;           // 443 for wss:// without a port
  bool tls = false;                  // wss://: TLS, the certificate checked for `host`
  std::string path = "/socket.io/";  // Engine.IO path; the query is added by the client

  std::string hostHeader() const;  // "host:port" ("[::1]:port" for IPv6)
};

// Accepts ws://host, ws://host:port, ws://host:port/ and ws://host:port/some/path/
// (the path replaces "/socket.io/"), and the same with wss://.
std::optional<WsUrl> parseWsUrl(std::string_view url, std::string* why = nullptr);

}  // namespace tapete::sio

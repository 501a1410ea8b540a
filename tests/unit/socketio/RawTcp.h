#pragma once
// A plain TCP peer for the server side's WebSocket layer: sends bytes exactly
// as written (frames built by hand, right or wrong) and reads the server's
// frames back. Every wait is bounded.

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace rawtcp {

using namespace std::chrono_literals;

// A client frame: `first` is the FIN/RSV/opcode byte; masked unless told.
// `wide` writes the length in the 64-bit form whatever its size.
inline std::string clientFrame(std::uint8_t first, std::string_view payload, bool masked = true, bool wide = false) {
  std::string f(1, static_cast<char>(first));
  const std::uint8_t m = masked ? 0x80 : 0;
  const std::uint64_t n = payload.size();
  if (n < 126 && !wide) {
    f += static_cast<char>(m | n);
  } else if (n <= 0xFFFF && !wide) {
    f += static_cast<char>(m | 126);
    f += static_cast<char>(n >> 8);
    f += static_cast<char>(n & 0xFF);
  } else {
    f += static_cast<char>(m | 127);
    for (int i = 7; i >= 0; --i) f += static_cast<char>((n >> (8 * i)) & 0xFF);
  }
  static constexpr std::uint8_t key[4] = {0x37, 0xFA, 0x21, 0x3D};
  if (!masked) return f + std::string(payload);
  for (auto k : key) f += static_cast<char>(k);
  for (std::size_t i = 0; i < payload.size(); ++i) f += static_cast<char>(payload[i] ^ key[i % 4]);
  return f;
}

// Only a masked header announcing `length` payload bytes.
inline std::string clientHeader(std::uint8_t first, std::uint64_t length) {
  std::string f(1, static_cast<char>(first));
  f += static_cast<char>(0x80 | 127);
  for (int i = 7; i >= 0; --i) f += static_cast<char>((length >> (8 * i)) & 0xFF);
  return f + std::string("\x37\xFA\x21\x3D", 4);
}

inline std::string text(std::string_view s) { return clientFrame(0x81, s); }

inline std::string closePayload(std::uint16_t code, std::string_view reason = {}) {
  std::string p{static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
  return p + std::string(reason);
}

struct ServerFrame {
  std::uint8_t first = 0;  // FIN/RSV/opcode
  std::string payload;
  int opcode() const { return first & 0x0F; }
  // For a close frame.
  int code() const {
    return payload.size() >= 2 ? (std::uint8_t(payload[0]) << 8 | std::uint8_t(payload[1])) : -1;
  }
};

class Peer {
 public:
  Peer() = default;
  Peer(const Peer&) = delete;
  Peer& operator=(const Peer&) = delete;
  ~Peer() {
    if (fd_ >= 0) ::close(fd_);
  }

  bool connect(std::uint16_t port) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd_ < 0) return false;
    const int one = 1;
    ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return ::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  }

  bool send(std::string_view bytes) {
    while (!bytes.empty()) {
      const ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
      if (n <= 0) return false;
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
  }

  // Sends a request and returns the response up to its blank line and the
  // body its Content-Length announces; what follows stays for readFrame().
  std::optional<std::string> http(const std::string& request) {
    if (!send(request)) return std::nullopt;
    std::size_t end;
    while ((end = buf_.find("\r\n\r\n")) == std::string::npos)
      if (!fill()) return std::nullopt;
    end += 4;
    std::size_t body = 0;
    if (auto cl = buf_.find("Content-Length: "); cl != std::string::npos && cl < end)
      body = std::stoul(buf_.substr(cl + 16));
    while (buf_.size() < end + body)
      if (!fill()) return std::nullopt;
    std::string head = buf_.substr(0, end + body);
    buf_.erase(0, end + body);
    return head;
  }

  // The upgrade request of a Socket.IO client, with `extra` header lines.
  static std::string upgradeRequest(std::string_view extra = "Sec-WebSocket-Version: 13\r\n",
                                    std::string_view key = "dGhlIHNhbXBsZSBub25jZQ==",
                                    std::string_view method = "GET") {
    std::string r(method);
    r += " /socket.io/?EIO=4&transport=websocket HTTP/1.1\r\nHost: 127.0.0.1\r\n"
         "Upgrade: websocket\r\nConnection: Upgrade\r\n";
    if (!key.empty()) r += "Sec-WebSocket-Key: " + std::string(key) + "\r\n";
    r += extra;
    return r + "\r\n";
  }

  // The next whole frame from the server, or nothing (closed, or not in time).
  std::optional<ServerFrame> readFrame(std::chrono::milliseconds limit = 3000ms) {
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
      if (buf_.size() >= 2) {
        const std::uint8_t len7 = std::uint8_t(buf_[1]) & 0x7F;
        std::size_t at = 2;
        std::uint64_t n = len7;
        if (len7 == 126 && buf_.size() >= 4) {
          n = std::uint8_t(buf_[2]) << 8 | std::uint8_t(buf_[3]);
          at = 4;
        } else if (len7 == 127 && buf_.size() >= 10) {
          n = 0;
          for (int i = 0; i < 8; ++i) n = n << 8 | std::uint8_t(buf_[2 + i]);
          at = 10;
        }
        if ((len7 < 126 || at > 2) && buf_.size() >= at + n) {
          ServerFrame f{std::uint8_t(buf_[0]), buf_.substr(at, n)};
          buf_.erase(0, at + n);
          return f;
        }
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
      if (left.count() <= 0 || !fill(left)) return std::nullopt;
    }
  }

  // A text frame's payload, skipping Engine.IO pings.
  std::optional<std::string> readText() {
    for (;;) {
      auto f = readFrame();
      if (!f || f->opcode() != 1) return std::nullopt;
      if (f->payload != "2") return f->payload;
      send(text("3"));
    }
  }

  // Upgrade, open packet, "40" and its answer.
  bool join(std::uint16_t port) {
    if (!connect(port)) return false;
    auto res = http(upgradeRequest());
    if (!res || res->rfind("HTTP/1.1 101", 0) != 0) return false;
    auto open = readText();
    if (!open || open->empty() || (*open)[0] != '0' || !send(text("40"))) return false;
    auto answer = readText();
    return answer && answer->rfind("40{", 0) == 0;
  }

  // True once the server has closed the connection cleanly (no reset) and
  // nothing is left unread.
  bool closedByServer(std::chrono::milliseconds limit = 5000ms) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (buf_.empty()) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
      if (left.count() <= 0) return false;
      if (!fill(left)) return eof_;
    }
    return false;
  }

 private:
  // Reads what arrives within `limit`; false on timeout or end of stream.
  bool fill(std::chrono::milliseconds limit = 3000ms) {
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(limit.count())) <= 0) return false;
    char tmp[65536];
    const ssize_t n = ::recv(fd_, tmp, sizeof tmp, 0);
    if (n <= 0) {
      (n == 0 ? eof_ : reset_) = true;
      return false;
    }
    buf_.append(tmp, static_cast<std::size_t>(n));
    return true;
  }

  int fd_ = -1;
  std::string buf_;
  bool eof_ = false;
  bool reset_ = false;
};

}  // namespace rawtcp

#include "platform/socketio/WsUrl.h"

#include <charconv>

namespace tapete::sio {

std::string WsUrl::hostHeader() const {
  // Only an IPv6 literal has a colon in host, and its brackets were removed by parsing: "::1" with
  // port 80 gives "[::1]:80".
  const bool v6 = host.find(':') != std::string::npos;
  return (v6 ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

std::optional<WsUrl> parseWsUrl(std::string_view url, std::string* why) {
  auto fail = [&](const char* text) -> std::optional<WsUrl> {
    if (why) *why = text;
    return std::nullopt;
  };
  constexpr std::string_view plain = "ws://", tls = "wss://";
  const bool secure = url.substr(0, tls.size()) == tls;
  if (!secure && url.substr(0, plain.size()) != plain) return fail("address must start with ws:// or wss://");
  std::string_view rest = url.substr(secure ? tls.size() : plain.size());
  const std::size_t slash = rest.find('/');
  std::string_view authority = rest.substr(0, slash);
  std::string_view path = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash);
  if (path.find_first_of("?#") != std::string_view::npos) return fail("address must not carry a query");

  WsUrl out;
  out.tls = secure;
  if (secure) out.port = 443;
  std::string_view portText;
  // Brackets keep the colons of an IPv6 address apart from the port's: "[::1]:8080" gives host
  // "::1" and port text "8080".
  if (!authority.empty() && authority.front() == '[') {
    const std::size_t close = authority.find(']');
    if (close == std::string_view::npos) return fail("unclosed [ in host");
    out.host.assign(authority.substr(1, close - 1));
    std::string_view after = authority.substr(close + 1);
    if (!after.empty()) {
      if (after.front() != ':') return fail("bad text after host");
      portText = after.substr(1);
      if (portText.empty()) return fail("empty port");
    }
  } else {
    const std::size_t colon = authority.find(':');
    out.host.assign(authority.substr(0, colon));
    if (colon != std::string_view::npos) {
      portText = authority.substr(colon + 1);
      if (portText.empty()) return fail("empty port");
    }
  }
  if (out.host.empty()) return fail("empty host");
  if (!portText.empty()) {
    unsigned value = 0;
    auto [p, ec] = std::from_chars(portText.data(), portText.data() + portText.size(), value);
    // from_chars stops at the first character that is not a digit, so "80x" is caught by the end
    // check. Parsing into unsigned lets 70000 be refused here instead of wrapping in the cast.
    if (ec != std::errc{} || p != portText.data() + portText.size() || value == 0 || value > 65535)
      return fail("bad port");
    out.port = static_cast<std::uint16_t>(value);
  }
  // A lone "/" keeps the default path. "/juego" becomes "/juego/", so a stored path ends in a
  // slash.
  if (path.size() > 1) {
    out.path.assign(path);
    if (out.path.back() != '/') out.path.push_back('/');
  }
  return out;
}

}  // namespace tapete::sio

// The server side's WebSocket frame reader, fed client bytes as they might
// arrive off the socket. The first byte says how the rest is cut into reads;
// whatever the cuts, the reader must find the same things as with one read,
// every message it gives is valid UTF-8 within the limit, every control
// payload at most 125 bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Checks.h"
#include "platform/socketio/WsFrame.h"

using namespace tapete::sio;
using fuzzcheck::require;

namespace {

constexpr std::size_t kMaxPayload = 1000;

struct Seen {
  ws::Item::Kind kind;
  std::string data;
  std::uint16_t code;
  bool operator==(const Seen&) const = default;
};

std::vector<Seen> readAll(std::string bytes, std::size_t piece) {
  ws::FrameReader r;
  std::vector<Seen> out;
  for (std::size_t at = 0; at < bytes.size();) {
    const std::size_t n = std::min(piece, bytes.size() - at);
    std::span<char> in(bytes.data() + at, n);
    while (!in.empty()) {
      const auto it = r.next(in, kMaxPayload);
      if (it.kind == ws::Item::NeedMore) break;
      switch (it.kind) {
        case ws::Item::Text:
          require(it.data.size() <= kMaxPayload, "a message over the limit");
          require(ws::isValidUtf8(it.data), "a message that is not UTF-8");
          break;
        case ws::Item::Ping:
        case ws::Item::Pong:
        case ws::Item::Close: require(it.data.size() <= 125, "a control payload over 125 bytes"); break;
        default: break;
      }
      out.push_back({it.kind, std::string(it.data), it.code});
    }
    at += n;
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t piece = 1 + data[0] % 16;
  const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  const auto whole = readAll(bytes, bytes.size() + 1);
  require(readAll(bytes, piece) == whole, "the reader finds other things when the bytes are cut");
  return 0;
}

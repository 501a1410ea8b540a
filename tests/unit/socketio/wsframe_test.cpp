// The server side's WebSocket pieces without sockets: handshake digest,
// UTF-8 check, frame reader, deadline heap.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <vector>

#include "RawTcp.h"
#include "platform/socketio/Deadlines.h"
#include "platform/socketio/WsFrame.h"
#include "platform/socketio/WsHandshake.h"

namespace ws = tapete::sio::ws;
using rawtcp::clientFrame;

namespace {

// Two digits for each byte, high half first, so 0xDA gives "da" and the 20-byte digest 40
// characters to compare with the expected text.
std::string hex(const std::array<std::uint8_t, 20>& d) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string s;
  for (auto b : d) {
    s += digits[b >> 4];
    s += digits[b & 15];
  }
  return s;
}

}  // namespace

TEST(WsHandshake, Sha1Base64AndAcceptKey) {
  const struct {
    std::string in;
    const char* digest;
  } sha[] = {
      {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
      {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
      // 55 and 56 bytes: the length fits in the last block, then just not.
      {std::string(55, 'a'), "c1c8bbdc22796e28c0e15163d20899b65621d65a"},
      {std::string(56, 'a'), "c2db330f6083854c99d4b5bfb6e8f29f201be699"},
      {std::string(64, 'a'), "0098ba824b5c16427bd7a1122a5a442a25ec644d"},
      {std::string(1000000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
  };
  for (const auto& c : sha) EXPECT_EQ(hex(ws::sha1(c.in)), c.digest) << c.in.size() << " bytes";

  const std::pair<const char*, const char*> b64[] = {
      {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
  };
  for (const auto& [in, out] : b64) EXPECT_EQ(ws::base64(in), out) << in;

  // The accept key is the base64 of a SHA-1 over the key and a fixed string, so this checks both
  // pieces joined.
  EXPECT_EQ(ws::acceptKey("dGhlIHNhbXBsZSBub25jZQ=="), "s3pPLMBiTxaQ9kYGzzhZRbK+xOo=");

  EXPECT_TRUE(ws::isValidKey("dGhlIHNhbXBsZSBub25jZQ=="));
  // In turn: empty, padding missing, one = too many, 15 bytes, a character outside the alphabet,
  // and 24 characters that decode to 18 bytes. A valid key is 24 characters for 16 bytes.
  for (const char* bad : {"", "dGhlIHNhbXBsZSBub25jZQ", "dGhlIHNhbXBsZSBub25jZQ===", "dGhlIHNhbXBsZSBub25j",
                          "dGhlIHNhbXBsZSBub25j!Q==", "dGhlIHNhbXBsZSBub25jZQAA"})
    EXPECT_FALSE(ws::isValidKey(bad)) << bad;
}

TEST(WsFrame, Utf8Check) {
  // Limits are tried from both sides, such as U+D7FF against the first surrogate and U+10FFFF
  // against the value after it. One literal is split in two because an a right after \xB1 would be
  // read as part of the hex escape.
  const struct {
    std::string s;
    bool ok;
  } cases[] = {
      {"", true},
      {"plain ASCII, longer than eight bytes", true},
      {"ca\xC3\xB1" "a", true},                  // ñ
      {"\xE2\x82\xAC", true},                    // €
      {"\xF0\x9F\x83\x8F", true},                // a playing card, 4 bytes
      {"\xED\x9F\xBF", true},                    // U+D7FF, just below the surrogates
      {"\xF4\x8F\xBF\xBF", true},                // U+10FFFF
      {"\xC3", false},                           // cut short
      {"abc\xE2\x82", false},                    // cut short after ASCII
      {"\x80", false},                           // a lone continuation byte
      {"\xC0\xAF", false},                       // overlong '/'
      {"\xE0\x80\xAF", false},                   // overlong, 3 bytes
      {"\xF0\x80\x80\xAF", false},               // overlong, 4 bytes
      {"\xED\xA0\x80", false},                   // a surrogate
      {"\xF4\x90\x80\x80", false},               // past U+10FFFF
      {"\xF5\x80\x80\x80", false},
      {"\xC3\x28", false},                       // second byte not a continuation
      {"12345678\xFF", false},                   // after a fast ASCII stretch
  };
  for (const auto& c : cases) EXPECT_EQ(ws::isValidUtf8(c.s), c.ok) << testing::PrintToString(c.s);
}

namespace {

// One item as the tests compare it. code stays 0 for items other than closes and errors, and an
// error puts its explanation in data.
struct Seen {
  ws::Item::Kind kind;
  std::string data;
  std::uint16_t code;
  bool operator==(const Seen&) const = default;
};

void PrintTo(const Seen& s, std::ostream* os) {
  *os << "{" << int(s.kind) << ", " << testing::PrintToString(s.data) << ", " << s.code << "}";
}

// Feeds `bytes` to a fresh reader in pieces of `piece` bytes (0: all at once).
std::vector<Seen> readAll(const std::string& bytes, std::size_t piece, std::size_t maxPayload = 1000,
                          bool discardAfterFirst = false) {
  ws::FrameReader r;
  std::vector<Seen> out;
  std::string copy = bytes;  // the reader unmasks in place
  for (std::size_t at = 0; at < copy.size();) {
    const std::size_t n = piece == 0 ? copy.size() : std::min(piece, copy.size() - at);
    std::span<char> in(copy.data() + at, n);
    // One piece can complete several items. next moves the front of the span past what it has
    // taken, so the loop asks again until the piece is used up.
    while (!in.empty()) {
      const auto it = r.next(in, maxPayload);
      // The reader keeps what it needs of an unfinished frame, since these bytes are not offered
      // to it again.
      if (it.kind == ws::Item::NeedMore) break;
      out.push_back({it.kind, std::string(it.data), it.code});
      if (discardAfterFirst) r.discardData();
    }
    at += n;
  }
  return out;
}

}  // namespace

// However the bytes are cut, the reader finds the same things: messages whole,
// a ping between the fragments of a message on its own.
TEST(WsFrame, ReaderGivesTheSameItemsWhateverTheCuts) {
  const std::string big(300, 'b');  // a 16-bit length
  const std::string stream = clientFrame(0x81, "42[\"a\"]") +
                             clientFrame(0x01, "42[\"fr") + clientFrame(0x89, "ping!") +
                             clientFrame(0x00, "ag \xC3") + clientFrame(0x80, "\xB1\"]") +  // ñ across fragments
                             clientFrame(0x81, big) + clientFrame(0x81, "3", true, /*wide=*/true) +
                             clientFrame(0x8A, "") + clientFrame(0x01, "") + clientFrame(0x80, "z") +
                             clientFrame(0x88, rawtcp::closePayload(1000, "bye"));
  // In the order they are completed, so the ping comes before the text it interrupts. That text is
  // made of three fragments, and the two bytes of ñ fall on either side of a cut: UTF-8 can be
  // judged only across fragments. An empty first fragment followed by z gives just z.
  const std::vector<Seen> expected{
      {ws::Item::Text, "42[\"a\"]", 0},
      {ws::Item::Ping, "ping!", 0},
      {ws::Item::Text, "42[\"frag \xC3\xB1\"]", 0},
      {ws::Item::Text, big, 0},
      {ws::Item::Text, "3", 0},
      {ws::Item::Pong, "", 0},
      {ws::Item::Text, "z", 0},
      {ws::Item::Close, "bye", 1000},
  };
  EXPECT_EQ(readAll(stream, 0), expected);
  for (std::size_t piece : {1, 2, 3, 5, 7, 13, 64, 301})
    EXPECT_EQ(readAll(stream, piece), expected) << "pieces of " << piece;
}

TEST(WsFrame, ReaderRefusesBadFramesAndStillSeesTheClose) {
  // A good close frame follows each bad input. The reader must step over the rest of the bad frame
  // and still find it, because the peer's close is what ends the closing handshake.
  const std::string close = clientFrame(0x88, rawtcp::closePayload(1000));
  // The limit is 1000 here, readAll's default: 1001 bytes fail in one frame, and two fragments of
  // 600 fail by their sum.
  const struct {
    const char* what;
    std::string bytes;
    std::uint16_t code;
    const char* why;
  } cases[] = {
      {"unmasked", clientFrame(0x81, "42[\"a\"]", false), 1002, "unmasked frame"},
      {"RSV1", clientFrame(0xC1, "x"), 1002, "reserved bits set"},
      {"RSV3", clientFrame(0x91, "x"), 1002, "reserved bits set"},
      {"opcode 3", clientFrame(0x83, "x"), 1002, "unknown opcode"},
      {"opcode 11", clientFrame(0x8B, "x"), 1002, "unknown opcode"},
      {"ping of 126 bytes", clientFrame(0x89, std::string(126, 'p')), 1002, "control frame over 125 bytes"},
      {"fragmented ping", clientFrame(0x09, "p"), 1002, "fragmented control frame"},
      {"continuation first", clientFrame(0x80, "x"), 1002, "continuation without a message"},
      {"text inside a fragmented text", clientFrame(0x01, "4") + clientFrame(0x81, "x"), 1002,
       "new message inside a fragmented one"},
      {"binary", clientFrame(0x82, "42"), 1002, "binary frame"},
      {"one frame over the limit", clientFrame(0x81, std::string(1001, 'a')), 1009, "message too big"},
      {"fragments over the limit", clientFrame(0x01, std::string(600, 'a')) + clientFrame(0x80, std::string(600, 'a')),
       1009, "message too big"},
      {"invalid UTF-8", clientFrame(0x81, "42[\"\xC0\xAF\"]"), 1007, "text message not valid UTF-8"},
      {"close of one byte", clientFrame(0x88, "\x03"), 1002, "close frame of one byte"},
      {"close code 1005", clientFrame(0x88, rawtcp::closePayload(1005)), 1002, "close code not allowed"},
      {"close reason not UTF-8", clientFrame(0x88, rawtcp::closePayload(1000, "\xFF")), 1007,
       "close reason not valid UTF-8"},
  };
  for (const auto& c : cases) {
    for (std::size_t piece : {0, 1}) {
      const auto seen = readAll(c.bytes + close, piece);
      ASSERT_FALSE(seen.empty()) << c.what;
      EXPECT_EQ(seen[0], (Seen{ws::Item::Error, c.why, c.code})) << c.what << ", pieces of " << piece;
      // Looks at the last item and not the second, so the check does not fix what may come between
      // the error and the close.
      EXPECT_EQ(seen.back(), (Seen{ws::Item::Close, "", 1000})) << c.what << ", pieces of " << piece;
    }
  }
  // A length past 63 bits leaves no way to the next frame: nothing more comes.
  const auto seen = readAll(rawtcp::clientHeader(0x81, 1ull << 63) + close, 0);
  EXPECT_EQ(seen, (std::vector<Seen>{{ws::Item::Error, "frame length past 63 bits", 1002}}));
}

TEST(WsFrame, ReaderSkipsDataOnceClosing) {
  // After the first item the connection closes: a huge or binary message is
  // skipped without being held, the close still comes out.
  const std::string stream = clientFrame(0x81, "first") + clientFrame(0x82, std::string(5000, 'x')) +
                             clientFrame(0x81, std::string(5000, 'y')) + clientFrame(0x89, "p") +
                             clientFrame(0x88, rawtcp::closePayload(1001));
  // Without the switch to skipping, the binary message would be an error with 1002 and the 5000
  // letters y one with 1009, as the limit is 1000. Control frames still come out.
  const std::vector<Seen> expected{
      {ws::Item::Text, "first", 0}, {ws::Item::Ping, "p", 0}, {ws::Item::Close, "", 1001}};
  EXPECT_EQ(readAll(stream, 0, 1000, true), expected);
  EXPECT_EQ(readAll(stream, 7, 1000, true), expected);
}

TEST(WsFrame, ServerHeaders) {
  // Sizes on both sides of the two steps: up to 125 the length sits in the second byte, from 126
  // it takes two bytes, from 65536 eight, high byte first. 65536 is 0x10000, hence the lone 1
  // third from the end.
  const struct {
    std::size_t size;
    std::vector<std::uint8_t> header;
  } cases[] = {
      {0, {0x81, 0}},
      {125, {0x81, 125}},
      {126, {0x81, 126, 0, 126}},
      {65535, {0x81, 126, 0xFF, 0xFF}},
      {65536, {0x81, 127, 0, 0, 0, 0, 0, 1, 0, 0}},
  };
  for (const auto& c : cases) {
    std::uint8_t h[ws::kMaxHeader];
    const std::size_t n = ws::writeHeader(h, ws::Op::Text, c.size);
    EXPECT_EQ(std::vector<std::uint8_t>(h, h + n), c.header) << c.size;
    EXPECT_EQ(ws::headerLength(c.size), n) << c.size;
  }
  std::uint8_t h[ws::kMaxHeader];
  ws::writeHeader(h, ws::Op::Close, 2);
  EXPECT_EQ(h[0], 0x88);
}

// The heap against a plain ordered map, through a fixed random sequence of
// sets, moves, removals and pops.
TEST(Deadlines, KeepsTheSoonestOnTopThroughMovesAndRemovals) {
  using tapete::sio::detail::Clock;
  using tapete::sio::detail::Deadlines;
  using tapete::sio::detail::Timed;
  constexpr int kItems = 64;
  // Sized once and left so, because heap and model refer to the items by address.
  std::vector<Timed> items(kItems);
  Deadlines heap;
  // Due times are drawn from 1000 values, so two items can share one; a plain map would drop the
  // second.
  std::multimap<Clock::time_point, Timed*> model;
  // Searches by item, not by time, since an item that is being moved stands under its old time.
  // Does nothing for one that is absent.
  auto forget = [&](Timed* t) {
    for (auto it = model.begin(); it != model.end(); ++it)
      if (it->second == t) return void(model.erase(it));
  };
  std::mt19937 rng(12345);
  const Clock::time_point base{};
  for (int step = 0; step < 20000; ++step) {
    Timed* t = &items[rng() % kItems];
    switch (rng() % 4) {
      case 0:
      case 1: {  // set or move
        const auto due = base + std::chrono::milliseconds(rng() % 1000);
        forget(t);
        model.emplace(due, t);
        heap.set(*t, due);
        break;
      }
      case 2:
        forget(t);
        // The item may not be in the heap; removing it then must change nothing, as the size check
        // below confirms.
        heap.remove(*t);
        break;
      case 3:
        if (Timed* top = heap.top()) {
          forget(top);
          heap.remove(*top);
        }
        break;
    }
    ASSERT_EQ(heap.size(), model.size()) << "step " << step;
    if (!model.empty()) {
      ASSERT_TRUE(heap.top()) << "step " << step;
      // Compares times and not items: with equal times either may be on top.
      ASSERT_EQ(heap.top()->due, model.begin()->first) << "step " << step;
    } else {
      ASSERT_EQ(heap.top(), nullptr);
    }
  }
  for (auto& t : items) {
    // An item outside the heap, removed or not yet set, must have its due time back at the
    // maximum, so it cannot pass for a pending one.
    if (t.heapPos == Timed::kNotIn) {
      EXPECT_EQ(t.due, Clock::time_point::max());
    }
  }
}

// The server side's own WebSocket layer, driven by frames written byte for
// byte over a plain TCP socket: the upgrade, malformed frames and their
// close codes, and the frames a client may send in any pieces.
#include <gtest/gtest.h>

#include "LoopbackSupport.h"
#include "RawTcp.h"
#include "platform/Log.h"
#include "platform/socketio/WsHandshake.h"

using namespace looptest;
using rawtcp::clientFrame;
using rawtcp::clientHeader;
using rawtcp::closePayload;
using rawtcp::Peer;
using rawtcp::text;
using tapete::platform::LogCapture;
using tapete::sio::ServerOptions;

namespace {

// Lowers the message limit to 1000 bytes, so that short test frames can pass it: two fragments of
// 600 bytes add up to 1200. The expected log text "message over 1000 bytes" below depends on this
// number.
ServerOptions small() {
  ServerOptions o = quiet();
  o.maxPayload = 1000;
  return o;
}

// What the echoing server sends back for 42["a"]: an event "echo" carrying the received name and
// payload, with null where the event had no payload. It is compared byte for byte.
const std::string kEchoA = R"(42["echo",["a",null]])";

}  // namespace

TEST(SocketIoServerFrames, UpgradeAnswersAndRefusals) {
  ServerThread srv(small());
  const struct {
    const char* what;
    std::string request;
    const char* status;  // start of the answer
    // Searched in the whole answer, so body text such as "Bad request" does as well as a header.
    // The value "not" switches the check off, as in the POST case.
    const char* header;  // a line the answer must have
  } cases[] = {
      {"good, extensions offered", Peer::upgradeRequest("Sec-WebSocket-Version: 13\r\n"
                                                        "Sec-WebSocket-Extensions: permessage-deflate\r\n"),
       "HTTP/1.1 101", "Sec-WebSocket-Accept: s3pPLMBiTxaQ9kYGzzhZRbK+xOo=\r\n"},
      {"version 8", Peer::upgradeRequest("Sec-WebSocket-Version: 8\r\n"), "HTTP/1.1 426",
       "Sec-WebSocket-Version: 13\r\n"},
      {"no version", Peer::upgradeRequest(""), "HTTP/1.1 426", "Sec-WebSocket-Version: 13\r\n"},
      {"key of 15 bytes", Peer::upgradeRequest("Sec-WebSocket-Version: 13\r\n", "dGhlIHNhbXBsZSBub25j"),
       "HTTP/1.1 400", "Bad request"},
      {"no key", Peer::upgradeRequest("Sec-WebSocket-Version: 13\r\n", ""), "HTTP/1.1 400", "Bad request"},
      {"POST", Peer::upgradeRequest("Sec-WebSocket-Version: 13\r\n", "dGhlIHNhbXBsZSBub25jZQ==", "POST"),
       "HTTP/1.1 400", "not"},
      {"no Upgrade header",
       "GET /socket.io/?EIO=4&transport=websocket HTTP/1.1\r\nHost: x\r\nConnection: Upgrade\r\n"
       "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n",
       "HTTP/1.1 400", "Bad request"},
  };
  for (const auto& c : cases) {
    LogCapture log;
    Peer peer;
    ASSERT_TRUE(peer.connect(srv.port())) << c.what;
    const auto res = peer.http(c.request);
    ASSERT_TRUE(res) << c.what;
    EXPECT_EQ(res->rfind(c.status, 0), 0u) << c.what << ":\n" << *res;
    // Wrapped in a string_view to compare characters; two const char* would compare addresses.
    if (std::string_view(c.header) != "not") {
      EXPECT_NE(res->find(c.header), std::string::npos) << c.what << ":\n" << *res;
    }
    // The first case offers permessage-deflate. An answer naming it would let the client send
    // compressed frames, with the RSV1 bit that this server refuses.
    EXPECT_EQ(res->find("Sec-WebSocket-Extensions"), std::string::npos) << c.what;
    if (std::string_view(c.status) == "HTTP/1.1 101") {
      // The status line alone does not prove the switch to WebSocket, so the first frame is read
      // as well; 0{"sid" is seven characters.
      auto open = peer.readText();
      ASSERT_TRUE(open) << c.what;
      EXPECT_EQ(open->substr(0, 7), R"(0{"sid")") << c.what;
    } else {
      EXPECT_TRUE(peer.closedByServer()) << c.what;
      EXPECT_TRUE(waitUntil([&] { return log.contains("refused"); })) << c.what;
    }
  }
}

// The upgrade request and the first frames in one write: what follows the
// request belongs to the WebSocket stream.
TEST(SocketIoServerFrames, FramesRightAfterTheRequestAreRead) {
  ServerThread srv(small());
  Peer peer;
  ASSERT_TRUE(peer.connect(srv.port()));
  // The two masked frames travel behind the blank line that ends the request. If the server
  // dropped what it had read past that line, the reads of the 40 and echo answers below would
  // fail.
  const auto res = peer.http(Peer::upgradeRequest() + text("40") + text(R"(42["a"])"));
  ASSERT_TRUE(res);
  EXPECT_EQ(res->rfind("HTTP/1.1 101", 0), 0u) << *res;
  EXPECT_EQ(peer.readText()->substr(0, 2), "0{");
  EXPECT_EQ(peer.readText()->substr(0, 3), "40{");
  EXPECT_EQ(peer.readText(), kEchoA);
}

TEST(SocketIoServerFrames, MalformedFramesCloseWithTheirCode) {
  const struct {
    const char* what;
    std::string bytes;
    // 1002 is a protocol error, 1007 text that is not valid UTF-8, 1009 a message over the limit.
    int code;
    const char* log;
  } cases[] = {
      {"unmasked", clientFrame(0x81, R"(42["a"])", false), 1002, "unmasked frame"},
      {"RSV1 set", clientFrame(0xC1, R"(42["a"])"), 1002, "reserved bits set"},
      {"opcode 3", clientFrame(0x83, "x"), 1002, "unknown opcode"},
      {"ping of 126 bytes", clientFrame(0x89, std::string(126, 'p')), 1002, "control frame over 125 bytes"},
      {"fragmented ping", clientFrame(0x09, "p"), 1002, "fragmented control frame"},
      {"continuation first", clientFrame(0x80, "x"), 1002, "continuation without a message"},
      {"text inside a fragmented text", clientFrame(0x01, "42") + clientFrame(0x81, "x"), 1002,
       "new message inside a fragmented one"},
      {"4 GB announced in a 64-bit length", clientHeader(0x81, 1ull << 32), 1009,
       "message over 1000 bytes, closed with code 1009"},
      {"fragments over the limit", clientFrame(0x01, std::string(600, 'a')) + clientFrame(0x80, std::string(600, 'a')),
       1009, "message over 1000 bytes, closed with code 1009"},
      {"invalid UTF-8", clientFrame(0x81, "42[\"a\xC3\"]"), 1007, "text message not valid UTF-8"},
      {"close of one byte", clientFrame(0x88, "\x03"), 1002, "close frame of one byte"},
  };
  // One server and one bystander last through the whole table, so harm done by an earlier case
  // shows up in a later echo.
  ServerThread srv(small());
  Peer bystander;
  ASSERT_TRUE(bystander.join(srv.port()));
  for (const auto& c : cases) {
    LogCapture log;
    Peer bad;
    ASSERT_TRUE(bad.join(srv.port())) << c.what;
    ASSERT_TRUE(bad.send(c.bytes)) << c.what;
    // The 4 GB case has sent a header and no payload, so the server must judge the announced
    // length at once instead of waiting for the data.
    const auto f = bad.readFrame();
    ASSERT_TRUE(f) << c.what;
    // 0x88 is the final-fragment bit 0x80 plus opcode 8, close. It must be the very next frame, so
    // the bad input may not be echoed first.
    EXPECT_EQ(f->first, 0x88) << c.what;
    EXPECT_EQ(f->code(), c.code) << c.what;
    // Our close answers theirs, and the server ends the connection cleanly.
    bad.send(clientFrame(0x88, closePayload(1000)));
    EXPECT_TRUE(bad.closedByServer()) << c.what;
    EXPECT_TRUE(waitUntil([&] { return log.contains(c.log); })) << c.what;

    ASSERT_TRUE(bystander.send(text(R"(42["a"])"))) << c.what;
    EXPECT_EQ(bystander.readText(), kEchoA) << c.what;
  }
}

// Frames a client may send: each case's bytes, then what the server answers.
TEST(SocketIoServerFrames, FramesInAnyPiecesGetTheirAnswers) {
  using Frames = std::vector<std::pair<int, std::string>>;  // first byte, payload
  const std::string e1 = R"(42["echo",["1",null]])", e2 = R"(42["echo",["2",null]])";
  const std::string big = std::string(R"(42["echo",[")") + std::string(300, 'b') + "\",null]]";
  struct Case {
    const char* what;
    std::vector<std::string> writes;  // each its own send
    // In the order they must arrive. A ping between two fragments is answered before the message,
    // which is not complete yet.
    Frames answers;
  };
  std::vector<Case> cases = {
      {"a ping", {clientFrame(0x89, "hola")}, {{0x8A, "hola"}}},
      {"an empty ping", {clientFrame(0x89, "")}, {{0x8A, ""}}},
      {"several frames in one write",
       {text(R"(42["1"])") + clientFrame(0x89, "x") + text(R"(42["2"])")},
       {{0x81, e1}, {0x8A, "x"}, {0x81, e2}}},
      {"a ping inside a fragmented message",
       {clientFrame(0x01, R"(42[")") + clientFrame(0x89, "in") + clientFrame(0x80, R"(a"])")},
       {{0x8A, "in"}, {0x81, kEchoA}}},
      {"a character cut between fragments",
       {clientFrame(0x01, "42[\"\xC3") + clientFrame(0x80, "\xB1\"]")},
       {{0x81, R"(42["echo",["ñ",null]])"}}},
      {"an empty last fragment", {clientFrame(0x01, R"(42["a"])") + clientFrame(0x80, "")}, {{0x81, kEchoA}}},
      {"a 16-bit length", {text(std::string(R"(42[")") + std::string(300, 'b') + "\"]")}, {{0x81, big}}},
      {"a small message in the 64-bit form", {clientFrame(0x81, R"(42["a"])", true, true)}, {{0x81, kEchoA}}},
      {"an unasked pong is ignored", {clientFrame(0x8A, "?") + text(R"(42["a"])")}, {{0x81, kEchoA}}},
  };
  // More empty pongs than one write's iovecs: each write takes what fits.
  std::string manyPings;
  Frames manyPongs;
  for (int i = 0; i < 1500; ++i) {
    manyPings += clientFrame(0x89, "");
    manyPongs.emplace_back(0x8A, "");
  }
  // The echo must come behind the 1500 pongs, so a lost, doubled or overtaken pong shifts the
  // comparison.
  manyPings += text(R"(42["a"])");
  manyPongs.emplace_back(0x81, kEchoA);
  cases.push_back({"1500 empty pings in one write", {manyPings}, manyPongs});
  ServerThread srv(small());
  for (const auto& c : cases) {
    // The second pass sends single bytes, which splits headers, length fields, masks and payloads
    // at their inner boundaries. Each pass has its own peer, so no half-read message carries over.
    for (const bool byteByByte : {false, true}) {
      Peer peer;
      ASSERT_TRUE(peer.join(srv.port())) << c.what;
      for (const auto& w : c.writes) {
        if (byteByByte) {
          // The explicit length of 1 lets zero bytes through, as in the 64-bit length field of a
          // small message.
          for (char b : w) ASSERT_TRUE(peer.send(std::string_view(&b, 1))) << c.what;
        } else {
          ASSERT_TRUE(peer.send(w)) << c.what;
        }
      }
      for (const auto& [first, payload] : c.answers) {
        const auto f = peer.readFrame();
        ASSERT_TRUE(f) << c.what << (byteByByte ? ", byte by byte" : "");
        EXPECT_EQ(f->first, first) << c.what;
        EXPECT_EQ(f->payload, payload) << c.what << (byteByByte ? ", byte by byte" : "");
      }
    }
  }
  // The peers only went away; none was refused.
  for (const auto& [id, why] : srv.disconnects()) EXPECT_EQ(why.find("protocol error"), std::string::npos) << why;
}

TEST(SocketIoServerFrames, ClientCloseIsAnsweredAndTheSocketClosed) {
  ServerThread srv(small());
  Peer peer;
  ASSERT_TRUE(peer.join(srv.port()));
  ASSERT_TRUE(peer.send(clientFrame(0x88, closePayload(1001, "adiós"))));
  const auto f = peer.readFrame();
  ASSERT_TRUE(f);
  EXPECT_EQ(f->first, 0x88);
  EXPECT_EQ(f->code(), 1001);  // the code comes back
  EXPECT_TRUE(peer.closedByServer());
  // The report may lag behind the closed socket; indexing the list before it has arrived would
  // read past its end.
  ASSERT_TRUE(waitUntil([&] { return srv.disconnects().size() == 1; }));
  EXPECT_EQ(srv.disconnects()[0].second, "client closed the connection");
}

// A peer may ping without ever reading the pongs: what they queue counts
// against the same bound as the server's own frames, empty pongs included.
TEST(SocketIoServerFrames, PingsOfAPeerThatNeverReadsAreBoundedToo) {
  // 125 bytes is the largest payload of a control frame. With 0, a bound that counted payload
  // bytes alone would never fill.
  for (const std::size_t size : {std::size_t{125}, std::size_t{0}}) {
    ServerOptions o = small();
    // Without masks a 125-byte pong takes 127 bytes on the wire and an empty one 2, so one burst
    // of 1000 pings asks for 127,000 or 2,000 bytes of answers.
    o.maxQueuedBytes = 20000;
    ServerThread srv(o);
    LogCapture log;
    Peer peer;
    ASSERT_TRUE(peer.join(srv.port())) << size;
    std::string burst;
    for (int i = 0; i < 1000; ++i) burst += clientFrame(0x89, std::string(size, 'p'));
    // Up to 32 MB of pings, far more pongs than the sockets' buffers hold;
    // the sends fail once the server cuts the connection.
    auto cut = [&] { return !srv.disconnects().empty(); };
    // The work is in the loop header: the cut is checked first, then a burst is sent, and a failed
    // send ends the loop. Bursts of empty masked pings are 6,000 bytes each.
    for (std::size_t sent = 0; sent < (32u << 20) && !cut() && peer.send(burst); sent += burst.size()) {
    }
    ASSERT_TRUE(waitUntil(cut)) << size << "-byte pings never cut";
    EXPECT_EQ(srv.disconnects()[0].second, "send queue full") << size;
    EXPECT_TRUE(log.contains("bytes waiting for a peer that does not read, closing it")) << size;
  }
}

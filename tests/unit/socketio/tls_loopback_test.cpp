// Our client and our server side over TLS on loopback, with certificates the openssl command
// makes for the test: records that cut messages anywhere, a reload, and the wrong pairings.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <filesystem>

#include "Certificados.h"
#include "LoopbackSupport.h"
#include "platform/Log.h"
#include "platform/socketio/Client.h"
#include "platform/socketio/ServerTls.h"

#include <boost/asio/ssl.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket/ssl.hpp>

using namespace looptest;
using tapete::platform::LogCapture;
using tapete::sio::Client;
using tapete::sio::ClientOptions;
using tapete::sio::ClientState;
using tapete::sio::TlsContext;

namespace {

namespace fs = std::filesystem;

// One set of certificates for the whole file.
const prueba::Certificados& certs() {
  // Built on the first call and kept until the process ends, so the tests here share one
  // directory. The process id in its name keeps two runs at the same time apart.
  static const prueba::Certificados c(fs::temp_directory_path() / ("tapete-tls-unit-" + std::to_string(::getpid())));
  return c;
}

std::shared_ptr<TlsContext> contexto(const std::string& nombre) {
  std::string why;
  auto c = TlsContext::load(certs().cert(nombre), certs().clave(nombre), &why);
  // EXPECT rather than ASSERT, which can't be used in a function that returns a value: a failed
  // load is recorded with its reason and a null pointer goes back to the test.
  EXPECT_TRUE(c) << why;
  return c;
}

// Differs from a plain quiet() server in the certificate alone.
tapete::sio::ServerOptions conTls(const std::string& nombre) {
  auto o = quiet();
  o.tls = contexto(nombre);
  return o;
}

std::string wss(const ServerThread& s) { return "wss://127.0.0.1:" + std::to_string(s.port()); }

ClientOptions confiando(const std::string& ca) {
  ClientOptions o;
  o.caFile = ca;
  return o;
}

// A whole event frame of exactly `size` bytes: letters are added until only the closing quote and
// bracket are left to fit. A `size` below the fixed parts gives a frame with an empty text, longer
// than asked.
std::shared_ptr<const std::string> grande(const std::string& nombre, std::size_t size) {
  const std::string head = "42[\"" + nombre + "\",\"";
  std::string s = head;
  for (std::size_t i = 0; s.size() + 2 < size; ++i) s.push_back(static_cast<char>('a' + i % 26));
  return std::make_shared<const std::string>(s + "\"]");
}

TEST(SocketIoTls, EventsInOrderAndMessagesLargerThanAnyRecordOrBufferBothWays) {
  ASSERT_TRUE(certs().ok());
  ServerThread srv(conTls("bueno"));
  ASSERT_TRUE(srv.started());
  Client client(confiando(certs().ca()));
  ASSERT_TRUE(client.connect(wss(srv)));
  // Both ends must agree that the client has joined, since the server's list is indexed below.
  ASSERT_TRUE(waitUntil([&] { return client.connected() && srv.connects().size() == 1; }));
  std::vector<Json> ecos;
  std::size_t grandeRecibido = 0;
  // The server echoes the event's name and argument as a pair, so p[1] is the argument.
  client.on("echo", [&](const Json& p) { ecos.push_back(p[1]); });
  client.on("big", [&](const Json& p) { grandeRecibido = p.get_ref<const std::string&>().size(); });
  for (int i = 0; i < 200; ++i) client.emit("n", Json(i));
  // In: over the server's 128 KiB read buffer; out: over its 256 KiB write and 64 KiB scratch.
  client.emit("texto", Json(std::string(300000, 'q')));
  const ConnId id = srv.connects()[0];
  ASSERT_TRUE(srv.call([&] { return srv.server().send(id, grande("big", 900000)); }));
  ASSERT_TRUE(waitUntil([&] {
    client.poll();
    // 200 numbers and one long text. The big event is sent apart from the echoes and may arrive
    // among them, so both are awaited.
    return ecos.size() == 201 && grandeRecibido > 0;
  }));
  for (int i = 0; i < 200; ++i) ASSERT_EQ(ecos[static_cast<std::size_t>(i)], Json(i));
  EXPECT_EQ(ecos[200].get_ref<const std::string&>().size(), 300000u);
  // The 12 bytes are the frame around the text: 10 before it, from 42 to the opening quote, and 2
  // after it.
  EXPECT_EQ(grandeRecibido, 900000u - 12);
  EXPECT_TRUE(srv.disconnects().empty());
}

TEST(SocketIoTls, AReloadServesNewConnectionsTheNewCertificateAndKeepsTheOpenOnes) {
  ASSERT_TRUE(certs().ok());
  ServerThread srv(conTls("bueno"));
  Client viejo(confiando(certs().ca()));
  ASSERT_TRUE(viejo.connect(wss(srv)));
  // Without this wait the old client's handshake could fall after the reload and meet the new
  // certificate.
  ASSERT_TRUE(waitUntil([&] { return viejo.connected(); }));
  // A certificate from the other CA: only a client that trusts that one gets in now.
  srv.call([&] { srv.server().setTls(contexto("otra-ca-hoja")); });
  // Set up just like the first client; what differs is that it connects after the reload.
  Client conElViejoCa(confiando(certs().ca()));
  std::string motivo;
  conElViejoCa.onConnectFailed([&](const std::string& why) { motivo = why; });
  ASSERT_TRUE(conElViejoCa.connect(wss(srv)));
  ASSERT_TRUE(waitUntil([&] { return conElViejoCa.state() == ClientState::Failed; }));
  // The reason is checked too, as a refused connection would also end in Failed.
  EXPECT_NE(motivo.find("not trusted"), std::string::npos) << motivo;
  Client conElNuevoCa(confiando((fs::path(certs().ca()).parent_path() / "otra-ca.pem").string()));
  ASSERT_TRUE(conElNuevoCa.connect(wss(srv)));
  ASSERT_TRUE(waitUntil([&] { return conElNuevoCa.connected(); }));
  // The connection made before the reload talks on.
  std::vector<Json> ecos;
  viejo.on("echo", [&](const Json& p) { ecos.push_back(p[1]); });
  viejo.emit("sigo", Json("aqui"));
  ASSERT_TRUE(waitUntil([&] {
    viejo.poll();
    return ecos.size() == 1;
  }));
  EXPECT_EQ(ecos[0], Json("aqui"));
}

TEST(SocketIoTls, PlainAndTlsDoNotMeet) {
  ASSERT_TRUE(certs().ok());
  struct Caso {
    bool servidorTls;
    const char* esquema;
    const char* dice;  // in the client's reason
  } const casos[] = {
      {true, "ws://", "WebSocket handshake"},
      {false, "wss://", "TLS handshake"},
  };
  for (const auto& c : casos) {
    // Declared before the server, so it is destroyed after it and covers the server's whole life.
    LogCapture log;
    ServerThread srv(c.servidorTls ? conTls("bueno") : quiet());
    Client client(confiando(certs().ca()));
    std::string motivo;
    client.onConnectFailed([&](const std::string& why) { motivo = why; });
    ASSERT_TRUE(client.connect(std::string(c.esquema) + "127.0.0.1:" + std::to_string(srv.port())));
    ASSERT_TRUE(waitUntil([&] { return client.state() == ClientState::Failed; })) << c.esquema;
    EXPECT_NE(motivo.find(c.dice), std::string::npos) << c.esquema << ": " << motivo;
    EXPECT_TRUE(srv.connects().empty());
    // The client can fail before the server has written its line, hence the wait.
    if (c.servidorTls) EXPECT_TRUE(waitUntil([&] { return log.contains("TLS: "); })) << "no log line of the server";
  }
}

// Records that wait for a peer that does not read count against the queue's bound as plain
// frames do: nothing more is encrypted meanwhile, so the queue grows and the peer is cut.
TEST(SocketIoTls, APeerThatStopsReadingIsCutAtTheQueuesBound) {
  ASSERT_TRUE(certs().ok());
  auto o = conTls("bueno");
  // Room for four of the 64 KiB frames sent below.
  o.maxQueuedBytes = 256 * 1024;
  ServerThread srv(o, /*echo=*/false);
  // A bare Beast client, because it reads only when told to and so can stop reading.
  net::io_context ioc;
  net::ssl::context ctx(net::ssl::context::tls_client);
  ctx.load_verify_file(certs().ca());
  ctx.set_verify_mode(net::ssl::verify_peer);
  websocket::stream<beast::ssl_stream<tcp::socket>> ws(ioc, ctx);
  // The layers come up from the inside out: TCP, then TLS, then the WebSocket upgrade.
  beast::get_lowest_layer(ws).connect(tcp::endpoint(net::ip::make_address("127.0.0.1"), srv.port()));
  ws.next_layer().handshake(net::ssl::stream_base::client);
  ws.handshake("127.0.0.1", "/socket.io/?EIO=4&transport=websocket");
  beast::flat_buffer b;
  ws.read(b);  // the open packet
  // The CONNECT packet: the server counts the connection as joined only after it.
  ws.write(net::buffer(std::string("40")));
  ASSERT_TRUE(waitUntil([&] { return srv.connects().size() == 1; }));
  const ConnId id = srv.connects()[0];
  // From here on the peer reads nothing.
  const auto frame = grande("carga", 64 * 1024);
  bool cortado = false;
  // At most 2000 frames of 64 KiB, 125 MiB in all, so that the socket buffers fill and the rest
  // stays in the server's queue.
  for (int i = 0; i < 2000 && !cortado; ++i) {
    srv.call([&] { return srv.server().send(id, frame); });
    cortado = !srv.disconnects().empty();
  }
  // The loop can end before the cut has been recorded.
  ASSERT_TRUE(waitUntil([&] { return !srv.disconnects().empty(); }));
  // The reason shows that the bound cut the peer, not a timeout or an error.
  EXPECT_EQ(srv.disconnects()[0].second, "send queue full");
}

TEST(SocketIoTls, KeysThatCannotServeAreRefusedAtLoad) {
  ASSERT_TRUE(certs().ok());
  std::string why;
  // Each file is good by itself, but the key belongs to another certificate.
  EXPECT_FALSE(TlsContext::load(certs().cert("bueno"), certs().clave("otro-host"), &why));
  EXPECT_NE(why.find("cannot use the key"), std::string::npos) << why;
  EXPECT_NE(why.find("mismatch"), std::string::npos) << why;
  EXPECT_FALSE(TlsContext::load("/nonexistent.pem", certs().clave("bueno"), &why));
  EXPECT_NE(why.find("cannot use the certificate /nonexistent.pem"), std::string::npos) << why;
  // The certificate is good here, so the load gets as far as the key and must name that file.
  EXPECT_FALSE(TlsContext::load(certs().cert("bueno"), "/nonexistent.key", &why));
  EXPECT_NE(why.find("cannot use the key /nonexistent.key"), std::string::npos) << why;
}

}  // namespace

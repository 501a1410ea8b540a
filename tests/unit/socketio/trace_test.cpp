// The app's shared connection with the trace on, fed hostile payloads by our
// server: what is refused never reaches the trace, what is accepted does.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "LoopbackSupport.h"
#include "Scripts/SocketIO.h"
#include "platform/Log.h"
#include "platform/Trace.h"

using namespace looptest;
using tapete::platform::LogCapture;

namespace {

std::vector<nlohmann::json> traceLines(const std::filesystem::path& file) {
  std::vector<nlohmann::json> out;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) out.push_back(nlohmann::json::parse(line));
  return out;
}

}  // namespace

TEST(TracedConnection, DeepFrameIsRefusedAndTheTraceKeepsWhatCameBefore) {
  const auto file = std::filesystem::temp_directory_path() /
                    ("tapete-trace-" + std::to_string(::getpid()) + ".jsonl");
  auto trace = tapete::platform::Trace::open(file);
  ASSERT_TRUE(trace);
  tapete::sio::ServerOptions o;
  o.pingInterval = 10000ms;
  ServerThread srv(o, /*echo=*/false);
  LogCapture log;
  {
    tapete::SocketIO socket(srv.url(), tapete::sio::ClientOptions{});
    socket.traceTo(trace.get());
    std::atomic<int> closes{0};
    socket.client().onClose([&] { ++closes; });
    ASSERT_TRUE(socket.Connect());
    ASSERT_TRUE(waitUntil([&] { return socket.client().connected() && srv.connects().size() == 1; }));
    const ConnId id = srv.connects()[0];

    // A roster as deep as allowed, a chat text with a lone surrogate, then
    // about 200 KB of nested arrays in a roster seat: the last drops the link.
    std::string atLimit = "1";
    for (int d = 0; d < tapete::sio::kMaxJsonDepth - 4; ++d) atLimit = "[" + atLimit + "]";
    const std::string roster = R"({"jugadores":{"0":{"name":"ana","extra":)" + atLimit +
                               R"(},"1":0,"2":0,"3":0},"juegosequiporojo":0,"juegosequipoazul":0})";
    const std::string deep = R"({"jugadores":{"0":{"name":"ana","extra":)" +
                             std::string(100000, '[') + std::string(100000, ']') +
                             R"(},"1":0,"2":0,"3":0},"juegosequiporojo":0,"juegosequipoazul":0})";
    for (const std::string& frame : {"42[\"DatosJugadores\"," + roster + "]",
                                     std::string(R"(42["MensajeChat",{"nombre":"ana","mensaje":"\ud83d"}])"),
                                     "42[\"DatosJugadores\"," + deep + "]"}) {
      ASSERT_TRUE(srv.call([&] {
        return srv.server().send(id, std::make_shared<const std::string>(frame));
      }));
    }
    ASSERT_TRUE(waitUntil([&] { return closes.load() == 1; }));
    EXPECT_TRUE(log.contains("nested deeper than 32 levels")) << log.text();
    socket.update();  // hands the accepted events to the trace
  }
  const auto lines = traceLines(file);
  std::filesystem::remove(file);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0]["ev"], "recv");
  EXPECT_EQ(lines[0]["name"], "DatosJugadores");
  EXPECT_EQ(lines[0]["payload"]["jugadores"]["0"]["name"], "ana");
  EXPECT_EQ(lines[1]["name"], "MensajeChat");
  EXPECT_EQ(lines[1]["payload"]["mensaje"], "\xEF\xBF\xBD");
}

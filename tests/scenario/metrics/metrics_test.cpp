// tapete-server's /metrics and /healthz as a host meets them: Debian's Prometheus, started here
// with a config of its own on a free loopback port, scrapes a server while an app plays a match,
// and the counters are read back through Prometheus' query API; /healthz turns 503 while the
// PostgreSQL behind the server is frozen and 200 once it runs again.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <nlohmann/json.hpp>

#include "Nginx.h"  // puertoLibre, escucha
#include "PostgresServer.h"
#include "Proceso.h"

namespace {

namespace fs = std::filesystem;
namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using namespace std::chrono_literals;

fs::path carpeta(const std::string& nombre) { return prueba::carpetaVacia("tapete-metrics-", nombre); }

// GET on loopback: the status and the body, nothing when no answer came within 3 s.
std::optional<std::pair<int, std::string>> get(int puerto, const std::string& destino) {
  net::io_context ioc;
  beast::tcp_stream s(ioc);
  std::optional<std::pair<int, std::string>> out;
  // One deadline covers connecting, sending and reading, since it is not renewed between the
  // steps. When it passes, the pending step ends with an error and `out` stays empty.
  s.expires_after(3s);
  s.async_connect(net::ip::tcp::endpoint(net::ip::make_address("127.0.0.1"), static_cast<unsigned short>(puerto)),
                  [&](beast::error_code ec) {
                    if (ec) return;
                    // Held by shared_ptr and captured by the handler, because the request must
                    // outlive the asynchronous write that refers to it. The buffer and the
                    // response below are kept alive the same way.
                    auto req = std::make_shared<http::request<http::empty_body>>(http::verb::get, destino, 11);
                    req->set(http::field::host, "127.0.0.1");
                    http::async_write(s, *req, [&, req](beast::error_code ec, std::size_t) {
                      if (ec) return;
                      auto buf = std::make_shared<beast::flat_buffer>();
                      auto res = std::make_shared<http::response<http::string_body>>();
                      http::async_read(s, *buf, *res, [&, buf, res](beast::error_code ec, std::size_t) {
                        // Any complete answer counts, a 503 included; judging the status is left
                        // to the caller.
                        if (!ec) out = std::make_pair(static_cast<int>(res->result_int()), res->body());
                      });
                    });
                  });
  // Returns once no step is pending, so the handlers can refer to the locals of this function.
  ioc.run();
  return out;
}

int puertoMetricas(prueba::Servidor& s) {
  auto l = s.log().esperar("metrics on http://", 10s);
  if (!l) return 0;
  const auto i = l->rfind(':');
  return std::stoi(l->substr(i + 1, l->find('/', i) - i - 1));
}

// Owns a Prometheus process that scrapes one target every second. The constructor blocks until it
// is ready or the attempts run out, so check listo() before querying. The destructor asks the
// process to stop and waits up to 10 s for it.
class Prometheus {
 public:
  Prometheus(const fs::path& dir, int objetivo) {
    // The stream is a temporary, closed at the end of this statement, so the configuration is
    // fully written before the process starts.
    std::ofstream(dir / "prometheus.yml") << "global:\n  scrape_interval: 1s\n  scrape_timeout: 1s\n"
                                             "scrape_configs:\n  - job_name: tapete\n    static_configs:\n"
                                             "      - targets: ['127.0.0.1:"
                                          << objetivo << "']\n";
    // Another process may take the free port before Prometheus binds it, so up to three starts are
    // made, each with a new port.
    for (int intento = 0; intento < 3 && !listo_; ++intento) {
      puerto_ = prueba::puertoLibre();
      // The new process is started before the assignment releases the previous one. Both may run
      // for a moment, which is why each attempt has its own data folder.
      p_ = std::make_unique<prueba::Proceso>(
          std::vector<std::string>{TAPETE_PROMETHEUS, "--config.file=" + (dir / "prometheus.yml").string(),
                                   "--storage.tsdb.path=" + (dir / ("datos" + std::to_string(intento))).string(),
                                   "--web.listen-address=127.0.0.1:" + std::to_string(puerto_)},
          true);
      const auto hasta = prueba::Reloj::now() + 20s;
      // A process that has already ended stops the wait, so a failed start does not cost the whole
      // 20 s.
      while (p_->vivo() && prueba::Reloj::now() < hasta && !listo_) {
        auto r = get(puerto_, "/-/ready");
        listo_ = r && r->first == 200;
        if (!listo_) std::this_thread::sleep_for(100ms);
      }
    }
  }
  ~Prometheus() {
    if (p_) {
      p_->senal(SIGTERM);
      p_->esperarFin(10s);
    }
  }
  bool listo() const { return listo_; }
  std::string log() { return p_ ? p_->texto() : ""; }

  // The value of an instant query with one series, when there is one.
  std::optional<double> valor(const std::string& consulta) {
    std::string q;
    // Percent-encodes everything but ASCII letters, digits and underscores, so braces and quotes
    // survive in the URL: `{` becomes %7B. The casts keep negative char values away from isalnum
    // and the format.
    for (char c : consulta) {
      if (std::isalnum(static_cast<unsigned char>(c)) || c == '_') q += c;
      else {
        char b[4];
        std::snprintf(b, sizeof b, "%%%02X", static_cast<unsigned char>(c));
        q += b;
      }
    }
    auto r = get(puerto_, "/api/v1/query?query=" + q);
    if (!r || r->first != 200) return std::nullopt;
    // Parsing without exceptions: a body that is not JSON comes back as discarded and counts as no
    // value.
    const auto j = nlohmann::json::parse(r->second, nullptr, false);
    if (j.is_discarded() || j.value("status", "") != "success") return std::nullopt;
    const auto& res = j["data"]["result"];
    // No series yet and several series both give nothing, so a metric split by labels has to be
    // summed in the query.
    if (!res.is_array() || res.size() != 1) return std::nullopt;
    // Prometheus gives a sample as a pair of timestamp and value, with the value written as a
    // string.
    return std::stod(res[0]["value"][1].get<std::string>());
  }

  // Waits until the query gives `esperado`; the last value seen.
  std::optional<double> esperar(const std::string& consulta, double esperado, std::chrono::seconds limite = 20s) {
    // Exact comparison works because the awaited values are whole numbers, which a double holds
    // exactly. On timeout the result of the last query is returned, possibly nothing, so a failed
    // check shows what was really there.
    std::optional<double> v;
    const auto hasta = prueba::Reloj::now() + limite;
    while (prueba::Reloj::now() < hasta) {
      v = valor(consulta);
      if (v && *v == esperado) return v;
      std::this_thread::sleep_for(200ms);
    }
    return v;
  }

 private:
  int puerto_ = 0;
  std::unique_ptr<prueba::Proceso> p_;
  bool listo_ = false;
};

std::size_t contar(const fs::path& traza, const std::string& ev) {
  std::ifstream in(traza);
  std::size_t n = 0;
  // The closing quote is part of the search, so "play" does not match a longer event name. A line
  // counts once, and a file that cannot be opened gives 0.
  for (std::string l; std::getline(in, l);) n += l.find("\"ev\":\"" + ev + "\"") != std::string::npos;
  return n;
}

TEST(Metricas, PrometheusScrapesTheCountersOfAMatch) {
  const fs::path dir = carpeta("prometheus");
  prueba::Servidor servidor({"--bot-delay", "0.05", "--metrics", "127.0.0.1:0"});
  ASSERT_TRUE(servidor.listo()) << servidor.log().texto();
  const int metricas = puertoMetricas(servidor);
  ASSERT_GT(metricas, 0) << servidor.log().texto();
  Prometheus prom(dir, metricas);
  ASSERT_TRUE(prom.listo()) << prom.log();
  // `up` is 1 when the last scrape succeeded. Checking it first separates a target that cannot be
  // scraped from a wrong counter.
  ASSERT_EQ(prom.esperar("up{job=\"tapete\"}", 1), std::optional<double>(1)) << prom.log();
  // The counter must be exported as 0 before any match; a missing series would give nothing and
  // fail.
  EXPECT_EQ(prom.esperar("tapete_matches_finished_total", 0), std::optional<double>(0));

  const fs::path traza = dir / "app.trace";
  // The app needs a ws address, so the server's URL is cut at character 17 and what remains must
  // begin with the port. A change in the URL's prefix would break this cut.
  prueba::Proceso app({TAPETE_APP, "--headless", "--server", "ws://127.0.0.1:" + servidor.url().substr(17),
                       "--data-dir", (dir / "app").string(), "--autoplay", "--speed", "8", "--start", "table:M-5:0",
                       "--matches", "1", "--trace", traza.string()},
                      true);
  // The trace is read after the app has ended, so no event is still to be written.
  ASSERT_EQ(app.esperarFin(90s), std::optional<int>(0)) << app.texto();
  const double cartas = static_cast<double>(contar(traza, "play"));
  const double apuestas = static_cast<double>(contar(traza, "bid"));
  // Guards the comparisons below: with an empty trace they would expect 0 cards and could pass
  // without a match.
  ASSERT_GE(cartas, 20);
  // The counters arrive with the next scrape, so they are waited for instead of read once.
  EXPECT_EQ(prom.esperar("tapete_matches_finished_total", 1), std::optional<double>(1));
  EXPECT_EQ(prom.esperar("tapete_cards_total", cartas), std::optional<double>(cartas));
  EXPECT_EQ(prom.esperar("tapete_bids_total", apuestas), std::optional<double>(apuestas));
  // The app sent its identity, its seat and its cards; the server answered each.
  const auto recibidos = prom.valor("tapete_messages_received_total");
  const auto enviados = prom.valor("tapete_messages_sent_total");
  ASSERT_TRUE(recibidos && enviados);
  EXPECT_GT(*recibidos, 5);
  EXPECT_GT(*enviados, *recibidos);
  EXPECT_GT(prom.valor("tapete_sent_bytes_total").value_or(0), 0);
  // A new identity was made and stored: the store's latency was observed, without an error.
  EXPECT_GE(prom.valor("tapete_store_call_seconds_count").value_or(0), 1);
  // Compared with an optional 0, so a missing series fails here, whereas value_or(0) would hide
  // it.
  EXPECT_EQ(prom.valor("tapete_store_errors_total"), std::optional<double>(0));
  EXPECT_GE(prom.valor("tapete_loop_turn_seconds_count").value_or(0), 1);
  // Summing joins the labelled series into the single one that valor accepts.
  EXPECT_EQ(prom.valor("sum(tapete_moves_refused_total)"), std::optional<double>(0));
  fs::remove_all(dir);
}

TEST(Metricas, HealthzIsUnavailableWhilePostgresIsFrozenAndOkAfter) {
  tapete::testing::PostgresServer pg;
  ASSERT_TRUE(pg.running()) << pg.problem();
  prueba::Servidor servidor({"--metrics", "127.0.0.1:0"}, pg.createDatabase("salud"));
  ASSERT_TRUE(servidor.listo()) << servidor.log().texto();
  const int metricas = puertoMetricas(servidor);
  ASSERT_GT(metricas, 0);
  // 0 stands for no answer within the 3 s of get, which cannot be confused with an HTTP status.
  auto estado = [&] {
    auto r = get(metricas, "/healthz");
    return r ? r->first : 0;
  };
  auto esperarEstado = [&](int esperado, std::chrono::seconds limite) {
    const auto hasta = prueba::Reloj::now() + limite;
    while (prueba::Reloj::now() < hasta && estado() != esperado) std::this_thread::sleep_for(100ms);
    // Asks once more after the loop, so the result is a fresh reading both on success and on
    // timeout.
    return estado();
  };
  // A healthy start is required first; otherwise the 503 below might have nothing to do with the
  // freeze.
  ASSERT_EQ(esperarEstado(200, 10s), 200) << servidor.log().texto();
  ASSERT_TRUE(pg.freeze());
  // The server has to answer while its store hangs: a /healthz that waited on the database for
  // over 3 s would read as 0, not 503.
  EXPECT_EQ(esperarEstado(503, 10s), 503) << servidor.log().texto();
  const auto r = get(metricas, "/healthz");
  ASSERT_TRUE(r);
  // The body must mention the store, so that a 503 for some other reason does not pass.
  EXPECT_NE(r->second.find("store"), std::string::npos) << r->second;
  // /metrics still answers meanwhile: it is read on its own thread.
  const auto m = get(metricas, "/metrics");
  ASSERT_TRUE(m);
  EXPECT_EQ(m->first, 200);
  pg.resume();
  // Recovery gets 30 s, more than the 10 s allowed for noticing the freeze, and must happen
  // without restarting the server.
  EXPECT_EQ(esperarEstado(200, 30s), 200) << servidor.log().texto();
}

}  // namespace

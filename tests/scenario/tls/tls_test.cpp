// The app over wss://, with certificates made here by the openssl command: through Debian's
// nginx as the TLS end in front of a plain tapete-server, and to tapete-server's own TLS. Whole
// matches, a rejoin after the app is killed, a certificate renewed under a running match;
// certificates that do not check out are refused with a message and leave the app in
// "Sin conexión", never talking to the server in the clear.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Certificados.h"
#include "Nginx.h"
#include "Proceso.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The four tests that start a server each keep their certificates, data folders, scripts and
// traces in one folder of their own and remove it as their last statement. A failed ASSERT returns
// before that, so the folder stays behind with the traces.
fs::path carpeta(const std::string& nombre) { return prueba::carpetaVacia("tapete-tls-", nombre); }

std::string puertoDe(const prueba::Servidor& s) { return s.url().substr(s.url().rfind(':') + 1); }

// Searches the trace as plain text, so the event must be written exactly as "ev":"match", with no
// space after the colon. A trace that cannot be opened has no lines and gives false.
bool trazaConPartida(const fs::path& traza) {
  std::ifstream in(traza);
  std::string l;
  while (std::getline(in, l))
    if (l.find("\"ev\":\"match\"") != std::string::npos) return true;
  return false;
}

TEST(TlsApp, AMatchIsPlayedOverWssThroughNginxWithTheTestsOwnCa) {
  const fs::path dir = carpeta("partida");
  prueba::Certificados certs(dir / "certs");
  ASSERT_TRUE(certs.ok());
  prueba::Servidor servidor({"--bot-delay", "0.05"});
  ASSERT_TRUE(servidor.listo()) << servidor.log().texto();
  // nginx gets the plain server's port to forward to; the app is only ever given the port nginx
  // listens on.
  prueba::Nginx nginx(dir / "nginx", std::stoi(puertoDe(servidor)), {{certs.cert("bueno"), certs.clave("bueno")}});
  ASSERT_TRUE(nginx.listo()) << nginx.log();
  // One certificate has to pass for both forms of address: a client checks an IP address and a
  // host name against different kinds of entries in it.
  for (const char* host : {"127.0.0.1", "localhost"}) {
    // Each host has its own trace and data folder, so the second round cannot pass on what the
    // first one wrote.
    const fs::path traza = dir / (std::string(host) + ".trace");
    prueba::Proceso app({TAPETE_APP, "--headless", "--server", "wss://" + std::string(host) + ":" +
                             std::to_string(nginx.puerto()), "--ca-file", certs.ca(), "--data-dir",
                         (dir / host).string(), "--autoplay", "--speed", "8", "--start", "table:M-4:0", "--matches",
                         "1", "--trace", traza.string()},
                        true);
    ASSERT_EQ(app.esperarFin(90s), std::optional<int>(0)) << app.texto() << nginx.log();
    EXPECT_TRUE(trazaConPartida(traza)) << host << "\n" << app.texto();
    EXPECT_TRUE(app.contiene("connected to wss://")) << app.texto();
  }
  fs::remove_all(dir);
}

TEST(TlsApp, ACertificateThatDoesNotCheckOutIsRefusedWithItsReason) {
  const fs::path dir = carpeta("rechazo");
  prueba::Certificados certs(dir / "certs");
  ASSERT_TRUE(certs.ok());
  prueba::Servidor servidor;
  ASSERT_TRUE(servidor.listo()) << servidor.log().texto();
  struct Caso {
    const char* cert;
    const char* host;
    const char* motivo;  // OpenSSL's words for it
  } const casos[] = {
      {"otro-host", "localhost", "hostname mismatch"},
      {"otro-host", "127.0.0.1", "IP address mismatch"},
      {"caducado", "127.0.0.1", "certificate has expired"},
      {"otra-ca-hoja", "127.0.0.1", "unable to get local issuer certificate"},
  };
  std::vector<prueba::Nginx::Certificado> servidos;
  // Keeps the order of the cases, with one entry per case even when a certificate repeats, so that
  // nginx.puerto(i) below belongs to casos[i].
  for (const auto& c : casos) servidos.push_back({certs.cert(c.cert), certs.clave(c.cert)});
  prueba::Nginx nginx(dir / "nginx", std::stoi(puertoDe(servidor)), servidos);
  ASSERT_TRUE(nginx.listo()) << nginx.log();
  const fs::path guion = dir / "sin-conexion.txt";
  // The stream is a temporary that closes at the end of this statement, so the script is complete
  // on disk before an app reads it.
  std::ofstream(guion) << "until CanvasMain(Clone)/Conexion/Aviso 20\n"
                          "expect CanvasMain(Clone)/Conexion/Aviso Sin conexión\n"
                          "quit\n";
  for (std::size_t i = 0; i < std::size(casos); ++i) {
    const auto& c = casos[i];
    const std::string url = std::string("wss://") + c.host + ":" + std::to_string(nginx.puerto(i));
    prueba::Proceso app({TAPETE_APP, "--headless", "--server", url, "--ca-file", certs.ca(), "--data-dir",
                         (dir / ("app" + std::to_string(i))).string(), "--script", guion.string()},
                        true);
    ASSERT_EQ(app.esperarFin(40s), std::optional<int>(0)) << c.cert << " " << c.host << "\n" << app.texto();
    EXPECT_TRUE(app.contiene("the server's certificate is not trusted: " + std::string(c.motivo)))
        << c.cert << " " << c.host << "\n" << app.texto();
    // A refusal message alone would not be enough: the app must not report a connection of any
    // kind, encrypted or plain.
    EXPECT_FALSE(app.contiene("connected to")) << app.texto();
  }
  // Not one of them reached the game server: no upgrade went through nginx.
  EXPECT_FALSE(servidor.log().contiene("PlayerData")) << servidor.log().texto();
  fs::remove_all(dir);
}

// Gives only what the command writes to standard output. The exit status is dropped, so a command
// that fails or cannot be started shows up as missing text, which is why the caller checks for an
// empty fingerprint.
std::string salida(const std::string& cmd) {
  std::string out;
  if (FILE* f = ::popen(cmd.c_str(), "r")) {
    char buf[512];
    while (std::fgets(buf, sizeof buf, f)) out += buf;
    ::pclose(f);
  }
  return out;
}

// The SHA-256 fingerprint of a certificate file, and of the one a server presents.
std::string huella(const std::string& pem) { return salida("openssl x509 -noout -fingerprint -sha256 -in '" + pem + "'"); }
std::string huellaServida(const std::string& puerto) {
  // The input from echo ends at once, so s_client leaves after the handshake instead of waiting,
  // and timeout bounds a server that never answers. The second openssl picks the certificate out
  // of the session text and prints it in the same format as huella(), so the two strings compare
  // directly.
  return salida("echo | timeout 10 openssl s_client -connect 127.0.0.1:" + puerto +
                " 2>/dev/null | openssl x509 -noout -fingerprint -sha256");
}

std::vector<std::string> lineas(const fs::path& f) {
  std::vector<std::string> out;
  std::ifstream in(f);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

// Waits until the app's trace has a card of its own seat (0) played.
bool jugoUnaCarta(const fs::path& traza, std::chrono::seconds limite) {
  const auto hasta = std::chrono::steady_clock::now() + limite;
  while (std::chrono::steady_clock::now() < hasta) {
    // Rereads the whole file on each pass while the app is still writing it. A half-written last
    // line simply fails to match and is seen complete on a later pass. Both fragments must be on
    // the same line, or another seat's card would count.
    for (const auto& l : lineas(traza))
      if (l.find("\"ev\":\"play\"") != std::string::npos && l.find("\"seat\":0") != std::string::npos) return true;
    std::this_thread::sleep_for(50ms);
  }
  return false;
}

TEST(TlsServidor, TheServersOwnWssPlaysAMatchWithAnAppThatWasKilledAndCameBack) {
  const fs::path dir = carpeta("propio");
  prueba::Certificados certs(dir / "certs");
  ASSERT_TRUE(certs.ok());
  // The server's players think a little, so the game still runs when the app comes back.
  prueba::Servidor servidor({"--tls-cert", certs.cert("bueno"), "--tls-key", certs.clave("bueno"), "--bot-delay", "0.3"});
  ASSERT_TRUE(servidor.listo()) << servidor.log().texto();
  // Both runs share these arguments, above all the data folder. Only the first adds --start; the
  // second gets back to its table through the reconnect dialog.
  const std::vector<std::string> base{TAPETE_APP, "--headless", "--server", "wss://localhost:" + puertoDe(servidor),
                                      "--ca-file", certs.ca(), "--data-dir", (dir / "datos").string(), "--autoplay",
                                      "--speed", "4"};
  const fs::path t1 = dir / "t1.jsonl", t2 = dir / "t2.jsonl", guion = dir / "volver.txt";
  std::string mazo;
  {
    auto argv = base;
    argv.insert(argv.end(), {"--start", "table:M-6:0", "--trace", t1.string()});
    prueba::Proceso app(argv, true);
    ASSERT_TRUE(jugoUnaCarta(t1, 40s)) << app.texto();
    // SIGKILL cannot be caught, so the app has no chance to leave the table or close its
    // connection in order.
    app.senal(SIGKILL);
    // The trace is read only once the process has ended, when nothing more can be added to it.
    app.esperarFin();
    // Keeps the last deal of the trace: up to 200 characters starting at the "deck": key, used
    // below as the mark of that deal.
    for (const auto& l : lineas(t1))
      if (l.find("\"ev\":\"deal\"") != std::string::npos) mazo = l.substr(l.find("\"deck\":"), 200);
  }
  // An empty string is found in every line, so without this check the comparison of deals below
  // could never fail.
  ASSERT_FALSE(mazo.empty());
  std::ofstream(guion) << "until ConfirmarReconectar(Clone)/Botones/Aceptar 15\n"
                          "click ConfirmarReconectar(Clone)/Botones/Aceptar\n";
  auto argv = base;
  argv.insert(argv.end(), {"--matches", "1", "--trace", t2.string(), "--script", guion.string()});
  prueba::Proceso app(argv, true);
  ASSERT_EQ(app.esperarFin(90s), std::optional<int>(0)) << app.texto() << servidor.log().texto();
  bool reconectado = false, partida = false, otroReparto = false;
  for (const auto& l : lineas(t2)) {
    reconectado = reconectado || l.find("\"name\":\"DatosReconectarPartida\"") != std::string::npos;
    partida = partida || l.find("\"ev\":\"match\"") != std::string::npos;
    // Becomes true only for a deal whose line lacks the saved piece; the same deal traced again
    // after the rejoin does not count.
    otroReparto = otroReparto || (l.find("\"ev\":\"deal\"") != std::string::npos && l.find(mazo) == std::string::npos);
  }
  EXPECT_TRUE(reconectado) << app.texto();
  EXPECT_TRUE(partida) << app.texto();
  EXPECT_FALSE(otroReparto) << "one game to win: the rejoined game is the one the match ends with";
  fs::remove_all(dir);
}

TEST(TlsServidor, SighupServesTheRenewedCertificateAndTheRunningMatchGoesOn) {
  const fs::path dir = carpeta("recarga");
  prueba::Certificados certs(dir / "certs");
  ASSERT_TRUE(certs.ok());
  prueba::Servidor servidor({"--tls-cert", certs.cert("bueno"), "--tls-key", certs.clave("bueno"), "--bot-delay", "0.2"});
  ASSERT_TRUE(servidor.listo()) << servidor.log().texto();
  const std::string antes = huella(certs.cert("bueno"));
  ASSERT_FALSE(antes.empty());
  // Shows that the server starts out presenting the file's certificate, so the change seen later
  // comes from the reload.
  EXPECT_EQ(huellaServida(puertoDe(servidor)), antes);
  const fs::path traza = dir / "t.jsonl";
  prueba::Proceso app({TAPETE_APP, "--headless", "--server", "wss://127.0.0.1:" + puertoDe(servidor), "--ca-file",
                       certs.ca(), "--data-dir", (dir / "datos").string(), "--autoplay", "--speed", "4", "--start",
                       "table:M-2:0", "--matches", "1", "--trace", traza.string()},
                      true);
  // The renewal has to fall inside a running match, so it waits for the app's first card.
  ASSERT_TRUE(jugoUnaCarta(traza, 40s)) << app.texto();
  ASSERT_TRUE(certs.renovar("bueno"));
  const std::string despues = huella(certs.cert("bueno"));
  // With equal fingerprints the check after the reload would pass even if the server still served
  // the old certificate.
  ASSERT_NE(despues, antes);
  servidor.log().senal(SIGHUP);
  // The signal is handled at some later moment; asking for the fingerprint before this log line
  // could still get the old certificate.
  ASSERT_TRUE(servidor.log().esperar("certificate reloaded", 10s)) << servidor.log().texto();
  // This is a new connection with its own handshake. The app's connection did its handshake before
  // the renewal and must carry on undisturbed.
  EXPECT_EQ(huellaServida(puertoDe(servidor)), despues);
  ASSERT_EQ(app.esperarFin(90s), std::optional<int>(0)) << app.texto();
  EXPECT_TRUE(trazaConPartida(traza));
  EXPECT_FALSE(app.contiene("connection lost")) << app.texto();
  // SIGHUP ends a process that does not handle it, so the server must still be alive here.
  EXPECT_TRUE(servidor.log().vivo());
  fs::remove_all(dir);
}

// The config the README shows is the one these tests run.
TEST(TlsApp, TheReadmeShowsTheNginxConfigTheTestsRun) {
  const std::string readme = prueba::leerArchivo(TAPETE_README);
  std::string sangrado;
  std::istringstream in(prueba::leerArchivo(TAPETE_NGINX_CONF));
  // Empty lines get no indent, and the last line gets a newline even if the file lacks one: "a",
  // "", "b" becomes "    a\n\n    b\n". The README must hold the whole block in one piece, with
  // the same spacing.
  for (std::string l; std::getline(in, l);) sangrado += (l.empty() ? "" : "    " + l) + "\n";
  EXPECT_NE(readme.find(sangrado), std::string::npos) << "README.md lacks, indented by four spaces:\n" << sangrado;
}

}  // namespace

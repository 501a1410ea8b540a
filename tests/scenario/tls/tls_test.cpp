// The app over wss://: Debian's nginx as the TLS end in front of a plain tapete-server, with
// certificates made here by the openssl command. A whole match through it; certificates that do
// not check out are refused with a message and leave the app in "Sin conexión", never talking
// to the server in the clear.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Certificados.h"
#include "Nginx.h"
#include "Proceso.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

fs::path carpeta(const std::string& nombre) {
  const fs::path d = fs::temp_directory_path() / ("tapete-tls-" + std::to_string(::getpid()) + "-" + nombre);
  fs::remove_all(d);
  fs::create_directories(d);
  return d;
}

std::string puertoDe(const prueba::Servidor& s) { return s.url().substr(s.url().rfind(':') + 1); }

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
  prueba::Nginx nginx(dir / "nginx", std::stoi(puertoDe(servidor)), {{certs.cert("bueno"), certs.clave("bueno")}});
  ASSERT_TRUE(nginx.listo()) << nginx.log();
  for (const char* host : {"127.0.0.1", "localhost"}) {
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
  for (const auto& c : casos) servidos.push_back({certs.cert(c.cert), certs.clave(c.cert)});
  prueba::Nginx nginx(dir / "nginx", std::stoi(puertoDe(servidor)), servidos);
  ASSERT_TRUE(nginx.listo()) << nginx.log();
  const fs::path guion = dir / "sin-conexion.txt";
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
    EXPECT_FALSE(app.contiene("connected to")) << app.texto();
  }
  // Not one of them reached the game server: no upgrade went through nginx.
  EXPECT_FALSE(servidor.log().contiene("PlayerData")) << servidor.log().texto();
  fs::remove_all(dir);
}

// The config the README shows is the one these tests run.
TEST(TlsApp, TheReadmeShowsTheNginxConfigTheTestsRun) {
  const std::string readme = prueba::leerArchivo(TAPETE_README);
  std::string sangrado;
  std::istringstream in(prueba::leerArchivo(TAPETE_NGINX_CONF));
  for (std::string l; std::getline(in, l);) sangrado += (l.empty() ? "" : "    " + l) + "\n";
  EXPECT_NE(readme.find(sangrado), std::string::npos) << "README.md lacks, indented by four spaces:\n" << sangrado;
}

}  // namespace

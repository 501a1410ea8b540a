/*
 * Starts a real nginx for a test and reports whether it accepts connections. The class reads the
 * given config, splits it at its server block, copies that block once per certificate with a free
 * port filled in, writes the result to its folder and runs nginx on it. It then polls the ports,
 * so listo() has to be checked before puerto() is used; port i belongs to certificate i. The plain
 * functions supply an empty folder, a free port, a connection probe, a text replacement and file
 * reading.
 */
#pragma once
// Debian's nginx as the TLS end in front of a plain tapete-server, started from the config the
// README gives (packaging/nginx/tapete-server.conf) with the test's certificates, ports and
// folders put in: one server block per certificate, each on a free loopback port.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "Proceso.h"

namespace prueba {

// An empty folder of this test process under the system's temporary one.
inline std::filesystem::path carpetaVacia(const std::string& prefijo, const std::string& nombre) {
  const auto d = std::filesystem::temp_directory_path() / (prefijo + std::to_string(::getpid()) + "-" + nombre);
  std::filesystem::remove_all(d);
  std::filesystem::create_directories(d);
  return d;
}

// The port in `a` is left at 0, which makes the system choose a free one; getsockname then tells
// which. The result is 0 if either call fails.
inline int puertoLibre() {
  const int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t n = sizeof a;
  int p = 0;
  if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
      ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &n) == 0)
    p = ntohs(a.sin_port);
  ::close(s);
  return p;
}

// Only a TCP connection is tried, with no TLS handshake, so the answer does not depend on the
// certificate served.
inline bool escucha(int puerto) {
  const int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<std::uint16_t>(puerto));
  const bool ok = ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  ::close(s);
  return ok;
}

// Only the first match is replaced, and a text that is not found leaves the string as it was, so
// the patterns used below have to match the config to the letter.
inline std::string reemplazar(std::string s, const std::string& de, const std::string& a) {
  const auto i = s.find(de);
  if (i != std::string::npos) s.replace(i, de.size(), a);
  return s;
}

inline std::string leerArchivo(const std::filesystem::path& f) {
  std::ifstream in(f);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

class Nginx {
 public:
  struct Certificado {
    std::string cert, clave;
  };

  Nginx(const std::filesystem::path& dir, int upstream, const std::vector<Certificado>& certs) : dir_(dir) {
    std::filesystem::create_directories(dir_);
    const std::string dado = leerArchivo(TAPETE_NGINX_CONF);
    // The leading newline finds a block that starts its line. What comes before it is shared and
    // written once; the rest is repeated per certificate. With no such block the constructor
    // returns with listo_ false and no process.
    const auto corte = dado.find("\nserver {");
    if (corte == std::string::npos) return;
    std::string http = dado.substr(0, corte + 1);
    for (const auto& c : certs) {
      const int p = puertoLibre();
      puertos_.push_back(p);
      std::string bloque = dado.substr(corte + 1);
      bloque = reemplazar(bloque, "listen 443 ssl;", "listen 127.0.0.1:" + std::to_string(p) + " ssl;");
      bloque = reemplazar(bloque, "    listen [::]:443 ssl;\n", "");
      bloque = reemplazar(bloque, "/etc/letsencrypt/live/game.example.org/fullchain.pem", c.cert);
      bloque = reemplazar(bloque, "/etc/letsencrypt/live/game.example.org/privkey.pem", c.clave);
      bloque = reemplazar(bloque, "http://127.0.0.1:3000", "http://127.0.0.1:" + std::to_string(upstream));
      http += bloque;
    }
    const std::string d = dir_.string();
    // With no daemon and no master there is a single process, the one that p_ signals. The
    // temporary stream closes at the end of the statement, so the file is complete before nginx
    // reads it.
    std::ofstream(dir_ / "nginx.conf") << "daemon off;\nmaster_process off;\npid " << d << "/nginx.pid;\nerror_log "
                                       << d << "/error.log info;\nevents { worker_connections 512; }\nhttp {\n"
                                       << "access_log off;\nclient_body_temp_path " << d << "/body;\nproxy_temp_path "
                                       << d << "/proxy;\nfastcgi_temp_path " << d << "/fastcgi;\nuwsgi_temp_path " << d
                                       << "/uwsgi;\nscgi_temp_path " << d << "/scgi;\n"
                                       << http << "}\n";
    p_ = std::make_unique<Proceso>(std::vector<std::string>{"/usr/sbin/nginx", "-p", d, "-c", d + "/nginx.conf", "-e",
                                                            d + "/error.log"},
                                   true);
    // The ten seconds are shared by all the ports, and the wait ends early if nginx dies.
    const auto hasta = Reloj::now() + 10s;
    for (int p : puertos_)
      while (!escucha(p) && Reloj::now() < hasta && p_->vivo()) std::this_thread::sleep_for(20ms);
    listo_ = p_->vivo();
    for (int p : puertos_) listo_ = listo_ && escucha(p);
  }
  ~Nginx() {
    if (p_) {
      p_->senal(SIGTERM);
      p_->esperarFin(5s);
    }
  }
  bool listo() const { return listo_; }
  int puerto(std::size_t i = 0) const { return puertos_.at(i); }
  std::string log() const { return leerArchivo(dir_ / "error.log"); }

 private:
  std::filesystem::path dir_;
  std::vector<int> puertos_;
  std::unique_ptr<Proceso> p_;
  bool listo_ = false;
};

}  // namespace prueba

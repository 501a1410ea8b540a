#pragma once
// Certificates made for one test with the openssl command: a CA the app is told to trust, a
// server certificate from it for 127.0.0.1 and localhost, and the three that must be refused
// (another host's, an expired one, one from a CA nobody trusts).
#include <cstdlib>
#include <filesystem>
#include <string>

namespace prueba {

class Certificados {
 public:
  explicit Certificados(std::filesystem::path dir) : dir_(std::move(dir)) {
    std::filesystem::create_directories(dir_);
    ok_ = ca("ca") && ca("otra-ca") && hoja("bueno", "ca", "IP:127.0.0.1,DNS:localhost", 2) &&
          hoja("otro-host", "ca", "DNS:otro.example", 2) && hoja("caducado", "ca", "IP:127.0.0.1,DNS:localhost", -1) &&
          hoja("otra-ca-hoja", "otra-ca", "IP:127.0.0.1,DNS:localhost", 2);
  }
  ~Certificados() {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  Certificados(const Certificados&) = delete;
  Certificados& operator=(const Certificados&) = delete;
  bool ok() const { return ok_; }
  std::string ca() const { return (dir_ / "ca.pem").string(); }
  // NOMBRE.pem and NOMBRE.key: bueno, otro-host, caducado, otra-ca-hoja.
  std::string cert(const std::string& nombre) const { return (dir_ / (nombre + ".pem")).string(); }
  std::string clave(const std::string& nombre) const { return (dir_ / (nombre + ".key")).string(); }

  // A fresh certificate and key in place of `nombre`'s, from the same CA (as a renewal does).
  bool renovar(const std::string& nombre) { return hoja(nombre, "ca", "IP:127.0.0.1,DNS:localhost", 3); }

 private:
  bool openssl(const std::string& args) const {
    const std::string cmd = "cd '" + dir_.string() + "' && openssl " + args + " > openssl.log 2>&1";
    return std::system(cmd.c_str()) == 0;
  }
  bool ca(const std::string& n) const {
    return openssl("req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -keyout " + n + ".key -out " +
                   n + ".pem -days 2 -subj '/CN=Tapete test " + n + "'");
  }
  bool hoja(const std::string& n, const std::string& de, const std::string& nombres, int dias) const {
    const std::string ext = n + ".ext";
    const std::string cmd = "cd '" + dir_.string() + "' && printf 'subjectAltName=" + nombres +
                            "\\nextendedKeyUsage=serverAuth\\n' > " + ext;
    if (std::system(cmd.c_str()) != 0) return false;
    return openssl("req -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -keyout " + n + ".key -out " + n +
                   ".csr -subj '/CN=" + n + "'") &&
           openssl("x509 -req -in " + n + ".csr -CA " + de + ".pem -CAkey " + de + ".key -CAcreateserial -out " + n +
                   ".pem -days " + std::to_string(dias) + " -extfile " + ext);
  }

  std::filesystem::path dir_;
  bool ok_ = false;
};

}  // namespace prueba

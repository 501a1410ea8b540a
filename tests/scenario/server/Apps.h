#pragma once
// What the scenarios do as an app would: identify, sit down, read what the server says with
// the app's own payload readers.
#include <gtest/gtest.h>

#include "CanvasMain/DataPlayerJson.h"
#include "GameOnLine/Mensajes.h"
#include "Proceso.h"

#include <sys/stat.h>

namespace prueba {

// The scenarios drive the npm socket.io-client: without it they say how to get it.
class ConClientesNpm : public ::testing::Test {
 protected:
  void SetUp() override {
    struct stat st{};
    ASSERT_EQ(stat((std::string(TAPETE_INTEROP_DIR) + "/node_modules/socket.io-client").c_str(), &st), 0)
        << "npm peers missing: run `npm ci` in tests/interop (./test does)";
  }
};

inline Json Registro(const tapete::DataPlayer& d) {
  return Json::parse(tapete::playerRecordText(d));
}

inline Json RegistroIdentidad(const std::string& id, const std::string& token) {
  tapete::DataPlayer d;
  d.id = id;
  d.token = token;
  return Registro(d);
}

inline Json RegistroMesa(const std::string& mesa, int asiento) {
  tapete::DataPlayer d;
  d.mesa = mesa;
  d.asiento = std::to_string(asiento);
  d.myposicion = asiento;
  return Registro(d);
}

// Opens `quien` and identifies it (a new identity unless id/token are given).
inline std::optional<GameOnLine::Identidad> Identificar(Clientes& c, const std::string& quien, const Servidor& s,
                                                        const std::string& id = "", const std::string& token = "") {
  if (!c.abrir(quien, s.url())) return std::nullopt;
  c.emitir(quien, "PlayerData", RegistroIdentidad(id, token));
  auto p = c.esperar(quien, "SincronizarDatos");
  if (!p) return std::nullopt;
  return GameOnLine::ReadSincronizarDatos(*p);
}

}  // namespace prueba

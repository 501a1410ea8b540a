// tapete-server's turn clock for a connected person: it runs from when that app shows the turn
// (as the model of the app's queue says, from what was sent and when) for the app's bar and the
// grace; the app going to the background stops it, and sitting down again does not restart it.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "Apps.h"
#include "Reglas/Apuesta.h"
#include "Ritmo/ColaMesa.h"
#include "Ritmo/Pausas.h"

using namespace prueba;

namespace {

using tapete::ritmo::Paso;

constexpr double kGracia = 0.5;

double Segundos(Reloj::time_point t) { return std::chrono::duration<double>(t.time_since_epoch()).count(); }

std::string Sin(const std::string& nombre) { return nombre.rfind("own ", 0) == 0 ? nombre.substr(4) : nombre; }

class RelojTurno : public ::testing::Test {
 protected:
  void SetUp() override {
    struct stat st{};
    ASSERT_EQ(stat((std::string(TAPETE_INTEROP_DIR) + "/node_modules/socket.io-client").c_str(), &st), 0)
        << "npm peers missing: run `npm ci` in tests/interop (./test does)";
    ASSERT_TRUE(s.listo()) << s.log().texto();
    ASSERT_TRUE(Identificar(c, "a", s));
    c.emitir("a", "PlayerMesa", RegistroMesa("M-6", kAsiento));
    auto u = GameOnLine::ReadUnidoMesa(*c.esperar("a", "UnidoMesa"));
    ASSERT_TRUE(u && u->message);
    c.emitir("a", "LevantarBots", u->message->jugadoresJson);
    cola.Acuerdo(Segundos(Reloj::now()));
  }

  // Reads what an app would show, into the model, until the seat's first turn. Returns when the
  // server should play for it: the turn shown, the bar and the grace.
  double HastaElTurno() {
    for (;;) {
      auto e = c.siguiente("a", 20s);
      EXPECT_TRUE(e) << "no turn came";
      if (!e) return 0;
      const double t = Segundos(Reloj::now());
      const std::string n = Sin(e->nombre);
      const bool mio = (n == "PedirApuesta" || n == "ManoCliente") &&
                       GameOnLine::ReadMano(e->payload, n) == kAsiento;
      if (mio) return cola.Encolar(t, Paso::turno) + tapete::pausas::kTurno + kGracia;
      if (n == "DatosPartida") cola.Encolar(t, Paso::reparto);
      if (n == "MostrarApuesta") {
        auto m = GameOnLine::ReadMostrarApuesta(e->payload, n);
        if (m && Reglas::EsApuesta(m->apuesta)) cola.Encolar(t, Paso::apuesta);
      }
      if (n == "CartaMandadaCliente") cola.Encolar(t, Paso::carta);
      if (n == "Cante") cola.Encolar(t, Paso::cante);
      if (n == "GanadorManoCliente") cola.Encolar(t, Paso::baza);
    }
  }

  // Waits for the server to play for the seat; returns when it did (0 when it did not).
  double JugadoPor(std::chrono::milliseconds limite) {
    const std::string linea = "M-6: seat " + std::to_string(kAsiento) + " played for";
    return s.log().esperar(linea, limite) ? Segundos(Reloj::now()) : 0.0;
  }

  static constexpr int kAsiento = 2;
  Servidor s{{"--games-to-win", "99", "--turn-grace", "0.5"}};
  Clientes c;
  tapete::ritmo::ColaMesa cola;
};

TEST_F(RelojTurno, SittingDownAgainDuringTheTurnDoesNotRestartItsClock) {
  const double limite = HastaElTurno();
  ASSERT_GT(limite, 0);
  EXPECT_GT(limite - Segundos(Reloj::now()), tapete::pausas::kTurno) << "the deal is still on the app's screen";
  // The seat is re-taken once a second: each time the server answers as to a rejoin.
  double jugado = 0;
  for (int k = 0; k < 40 && jugado == 0; ++k) {
    c.emitir("a", "PlayerMesa", RegistroMesa("M-6", kAsiento));
    auto u = GameOnLine::ReadUnidoMesa(*c.esperar("a", "UnidoMesa"));
    ASSERT_TRUE(u);
    EXPECT_EQ(u->cod, "1");
    jugado = JugadoPor(1s);
  }
  ASSERT_GT(jugado, 0) << "the turn was held:\n" << s.log().texto();
  EXPECT_NEAR(jugado, limite, 0.6) << "played for when the app's bar and the grace were over";
}

TEST_F(RelojTurno, TheAppInTheBackgroundStopsTheClockUntilItComesBack) {
  const double limite = HastaElTurno();
  ASSERT_GT(limite, 0);
  // Away a second before the turn would run out, and back two seconds after it would have.
  ASSERT_EQ(JugadoPor(std::chrono::milliseconds(static_cast<int>((limite - 1 - Segundos(Reloj::now())) * 1000))), 0.0);
  const double fuera = Segundos(Reloj::now());
  c.emitir("a", "EntrarSegundoPlano");
  EXPECT_EQ(JugadoPor(3s), 0.0) << "played for while the app was in the background";
  const double vuelta = Segundos(Reloj::now());
  c.emitir("a", "SalirSegundoPlano");
  const double jugado = JugadoPor(10s);
  ASSERT_GT(jugado, 0) << s.log().texto();
  EXPECT_NEAR(jugado, limite + (vuelta - fuera), 0.6) << "the time left when it went away, after it came back";
}

}  // namespace

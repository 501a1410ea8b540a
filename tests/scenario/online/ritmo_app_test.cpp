// A person at the online table as the real app, driven by a script, against a real tapete-server
// on its default clocks, with three players of the test's own at the other seats (they pass, play
// the first card the rule allows and ask for the rematch at once): an answer late in the turn bar
// the app shows, on the first deal and on the sixth (the house ad's), and a "Revancha" late in the
// countdown the app shows are never lost. These run in real time.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "Apps.h"
#include "Reglas/Apuesta.h"
#include "Reglas/Baraja.h"
#include "Reglas/Baza.h"

using namespace prueba;
namespace fs = std::filesystem;

namespace {

// The process id and the test's name keep runs apart; what an earlier process of the same number
// left is removed first, so the database and the traces start empty.
fs::path Carpeta(const std::string& nombre) {
  fs::path d = fs::temp_directory_path() / ("tapete-ritmo-" + std::to_string(::getpid()) + "-" + nombre);
  fs::remove_all(d);
  fs::create_directories(d);
  return d;
}

// Takes a leading "own " off an event's name, so "own ManoCliente" is handled as "ManoCliente";
// the mark anywhere else in the name is left alone.
std::string Sin(const std::string& n) { return n.rfind("own ", 0) == 0 ? n.substr(4) : n; }

// One of the test's players: what its seat sees, and its answers.
struct Jugador {
  std::string quien, mesa;
  int asiento = 0;
  int ganar = 0;
  std::vector<Reglas::Carta> mano, baza;
  Reglas::Palo triunfo = Reglas::Palo::oros;

  // Keeps the seat's hand, the trick and the trump up to date from the events and answers the
  // turns that name this seat. The events must be handled in the order they came: a card is chosen
  // from what the earlier ones left in `mano`, `baza` and `triunfo`.
  void Atender(Clientes& c, const Recibido& e) {
    const std::string n = Sin(e.nombre);
    if (n == "DatosPartida") {
      auto d = GameOnLine::ReadDatosPartida(e.payload);
      if (!d) return;
      ganar = d->njuegosganar;
      mano.clear();
      baza.clear();
      // The deal carries all 20 cards; which of them are this seat's depends on `mano`, so the
      // hand is picked out by position.
      for (int i = 0; i < 20; ++i)
        if (Reglas::AsientoDeCarta(i, d->mano) == asiento)
          if (auto k = Reglas::CartaDeNombres(d->cartas[i].palo, d->cartas[i].figura)) mano.push_back(*k);
      // The suit of the last card dealt, index 19, is the trump.
      triunfo = Reglas::PaloDeNombre(d->cartas[19].palo).value_or(Reglas::Palo::oros);
    } else if (n == "CartaMandadaCliente") {
      auto x = GameOnLine::ReadCartaMandadaCliente(e.payload);
      if (!x) return;
      const auto k = *Reglas::CartaDeNombres(x->palo, x->figura);
      // Cards of every seat go into the trick, this one's too. The own card leaves the hand here,
      // when the server announces it, and not when it is sent.
      baza.push_back(k);
      if (x->jugador == asiento) std::erase(mano, k);
    } else if (n == "GanadorManoCliente") {
      baza.clear();
    } else if (n == "PedirApuesta" && GameOnLine::ReadMano(e.payload, n) == asiento) {
      c.emitir(quien, "Apuesta", Json{{"id", mesa}, {"jugador", asiento}, {"apuesta", Reglas::kPaso}});
    } else if (n == "ManoCliente" && GameOnLine::ReadMano(e.payload, n) == asiento) {
      // The first card in hand order that the rule accepts against the trick so far is sent; the
      // break keeps it to one card a turn.
      for (const Reglas::Carta& k : mano)
        if (Reglas::AceptarCarta(k, mano, baza, triunfo)) {
          c.emitir(quien, "CartaMandadaServidor",
                   Json{{"id", mesa}, {"palo", std::string(Reglas::NombrePalo(k.palo))},
                        {"figura", std::string(Reglas::NombreFigura(k.figura))}, {"valor", k.valor},
                        {"jugador", asiento}});
          break;
        }
    } else if (n == "GanadorJuegoCliente") {
      auto r = GameOnLine::ReadGanadorJuegoCliente(e.payload);
      // The match is over once the better team has the games needed: with 1 to win, 1-0 is enough;
      // with 99, a 3-2 asks for nothing.
      if (r && std::max(r->juegosequiporojo, r->juegosequipoazul) >= ganar) c.emitir(quien, "Revancha");
    }
  }
};

class RitmoApp : public ::testing::Test {
 protected:
  void SetUp() override {
    struct stat st{};
    ASSERT_EQ(stat((std::string(TAPETE_INTEROP_DIR) + "/node_modules/socket.io-client").c_str(), &st), 0)
        << "npm peers missing: run `npm ci` in tests/interop (./test does)";
  }
  void TearDown() override { fs::remove_all(dir); }

  // The server on its default options but the games of a match; the person's app at seat 0 of
  // M-5 with `guion`, the test's players at seats 1 to 3. Returns the app's exit code.
  int Jugar(int juegos, const std::string& guion) {
    dir = Carpeta(::testing::UnitTest::GetInstance()->current_test_info()->name());
    traza = dir / "server.jsonl";
    // Port 0 lets the system choose a free port; the real one is read from the end of the
    // "listening on" line.
    server = std::make_unique<Proceso>(
        std::vector<std::string>{TAPETE_SERVER, "--port", "0", "--db", (dir / "server.db").string(),
                                 "--games-to-win", std::to_string(juegos), "--trace", traza.string()},
        true);
    auto l = server->esperar("listening on ", 15s);
    if (!l) {
      ADD_FAILURE() << "the server did not start";
      return -1;
    }
    const std::string puerto = l->substr(l->rfind(':') + 1);
    Clientes c;
    std::vector<Jugador> otros;
    for (int s = 1; s <= 3; ++s) {
      Jugador j{"j" + std::to_string(s), "M-5", s};
      // Each player identifies itself and waits for the server's "SincronizarDatos" before it asks
      // for its seat. All three have asked before the app starts.
      const bool abierto = c.abrir(j.quien, "http://127.0.0.1:" + puerto);
      c.emitir(j.quien, "PlayerData", RegistroIdentidad("", ""));
      if (!abierto || !c.esperar(j.quien, "SincronizarDatos")) ADD_FAILURE() << "player " << s << " could not join";
      c.emitir(j.quien, "PlayerMesa", RegistroMesa("M-5", s));
      otros.push_back(j);
    }
    std::ofstream(dir / "guion.txt") << guion;
    Proceso app({TAPETE_APP, "--headless", "--data-dir", (dir / "app").string(), "--server",
                 "ws://127.0.0.1:" + puerto, "--start", "table:M-5:0", "--script", (dir / "guion.txt").string(),
                 "--trace", (dir / "app.jsonl").string()},
                true);
    std::optional<int> fin;
    // Past this limit `fin` stays empty and the result is -1, which the tests report as a failed
    // exit code.
    const auto hasta = Reloj::now() + 560s;
    while (!fin && Reloj::now() < hasta) {
      for (Jugador& j : otros)
        while (auto e = c.siguiente(j.quien, 5ms)) j.Atender(c, *e);
      server->todas();  // keeps its log flowing
      fin = app.esperarFin(10ms);
    }
    salida = app.texto();
    return fin.value_or(-1);
  }

  std::vector<Json> Traza() const {
    std::vector<Json> out;
    std::ifstream in(traza);
    for (std::string l; std::getline(in, l);)
      if (auto j = Json::parse(l, nullptr, false); !j.is_discarded()) out.push_back(j);
    return out;
  }

  fs::path dir, traza;
  // Held by the fixture so that the server's log can still be read after Jugar returns.
  std::unique_ptr<Proceso> server;
  std::string salida;
};

TEST_F(RitmoApp, AnAnswerLateInTheVisibleBarOnTheFirstAndTheHouseAdDealIsThePersonsOwn) {
  const std::string ad = "ResumeGame1(Clone)/Marco/Salir|ResumeGame2(Clone)/Marco/Salir";
  // With 99 games to win the match cannot end before the sixth deal.
  const int codigo = Jugar(99,
      "until panelapuesta/Solo 60\n"
      "wait 9.5\n"
      "click panelapuesta/Solo\n"
      "# the first card turn runs out: the app moves for the player and plays on by itself\n"
      "until CanvasAutomatico(Clone)/Continuar 60\n"
      "until " + ad + " 400\n"
      "click " + ad + "\n"
      "click CanvasAutomatico(Clone)/Continuar\n"
      "until panelapuesta/Solo 60\n"
      "wait 9.5\n"
      "click panelapuesta/Solo\n"
      "wait 2\n"
      "quit\n");
  ASSERT_EQ(codigo, 0) << salida;
  // The script plays no card itself: the moves between the two bids are the app's automatic play,
  // so the server must not have stepped in for seat 0.
  EXPECT_FALSE(server->contiene("M-5: seat 0 played for")) << server->texto();
  std::vector<int> deals, solos;
  // Numbers the deals as they appear, so each bid is filed under the deal it followed: a solo
  // traced after the sixth "deal" line is stored as 6.
  int juego = 0;
  for (const Json& e : Traza()) {
    if (e["ev"] == "deal") ++juego;
    if (e["ev"] == "bid" && e["seat"] == 0 && e["bid"] == Reglas::kSolo) solos.push_back(juego);
  }
  EXPECT_EQ(solos, (std::vector<int>{1, 6})) << "the person's own bids, on the first deal and the house ad's";
}

TEST_F(RitmoApp, RevanchaLateInTheVisibleCountdownStartsTheNewMatch) {
  // One game decides the match, so the countdown comes after the first. The automatic play is left
  // running until then to finish that game, and Continuar is pressed only once the countdown
  // shows. The last "until" passes only if a new deal asks for a bid.
  const int codigo = Jugar(1,
      "until panelapuesta/Paso 60\n"
      "wait 9.5\n"
      "click panelapuesta/Paso\n"
      "until CanvasAutomatico(Clone)/Continuar 60\n"
      "until cuentaatrasrevancha 120\n"
      "click CanvasAutomatico(Clone)/Continuar\n"
      "wait 8.9\n"
      "click canvasfin2/Revancha\n"
      "until panelapuesta/Paso 60\n"
      "quit\n");
  ASSERT_EQ(codigo, 0) << salida << server->texto();
  EXPECT_FALSE(server->contiene("M-5: seat 0 played for")) << server->texto();
  EXPECT_FALSE(server->contiene("sits at no table")) << server->texto();
  EXPECT_FALSE(server->contiene("no match has just ended")) << server->texto();
  std::size_t partidas = 0;
  // Each matching line adds 1: the first match and the rematch make 2, while a lost "Revancha"
  // would leave 1.
  for (const std::string& l : server->todas()) partidas += l.find("match starts at M-5") != std::string::npos;
  EXPECT_EQ(partidas, 2u) << "the rematch began";
}

}  // namespace

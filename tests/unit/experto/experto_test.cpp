// The expert at the simulated table: its cards pass the acceptance rule, a seed replays a
// match exactly, and it decides from what its seat may see.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Experto/Experto.h"
#include "GameBots/BotExperto.h"
#include "Juego/EstadoJuego.h"
#include "Reglas/Azar.h"
#include "Reglas/Baraja.h"
#include "Reglas/Mascara.h"
#include "platform/Log.h"
#include "sim/Lineas.h"
#include "sim/MesaSimulada.h"
#include "sim/Partida.h"

using namespace Reglas;
using tapete::NivelBot;

namespace {

// Seats run by a person are held to the acceptance rule in Jugar, while computer seats may play
// any card of their hand. The replay of recorded games needs the stricter kind.
constexpr Juego::Controles kPersonas{Juego::Control::persona, Juego::Control::persona, Juego::Control::persona,
                                     Juego::Control::persona};
const Experto::Ajustes kPocas{20, 20};

// The records of a whole match, one line per game.
std::vector<std::string> Partida(std::array<NivelBot, 2> niveles, std::uint64_t semilla) {
  // Built inside the call, so two matches compared with each other share no table state.
  tapete::sim::MesaSimulada mesa(niveles, kPocas);
  AzarSemilla azar(semilla);
  std::vector<std::string> lineas;
  EXPECT_TRUE(tapete::sim::JugarPartida(mesa, azar, [&](const tapete::sim::EntradaJuego& e,
                                                        const tapete::sim::RegistroJuego& r) {
    // The mano goes in front of the record, so two games with equal records but different opening
    // seats still compare as different.
    lineas.push_back(std::to_string(e.mano) + tapete::sim::EscribirRegistro(r));
  }));
  return lineas;
}

// Plays `juegos` dealt games to their end, every seat's decision from `decidir` (a bid while
// bidding, else a card number); returns how many decisions were made.
int JugarJuegos(std::uint64_t semilla, int juegos, std::array<int, 2> puntos,
                const std::function<int(const Juego::EstadoJuego&, int)>& decidir) {
  constexpr Juego::Controles kComputadoras{Juego::Control::computadora, Juego::Control::computadora,
                                           Juego::Control::computadora, Juego::Control::computadora};
  // Only the shuffle and the Rango call draw from this generator, never `decidir`, so the deals
  // stay the same whatever the seats decide.
  AzarSemilla azar(semilla);
  int decisiones = 0;
  for (int i = 0; i < juegos; ++i) {
    Baraja deck;
    Barajar(deck, azar);
    Juego::EstadoJuego j(deck, azar.Rango(0, 4), puntos, 11, kComputadoras);
    while (!j.Terminado()) {
      const int s = j.Turno();
      const int d = decidir(j, s);
      // Pujando is asked before the move is made, since the last bid itself ends the bidding and
      // would change how `d` is read.
      const bool ok = j.Pujando() ? j.Apostar(s, d).ok() : j.Jugar(s, CartaDeNumero(d)).ok();
      EXPECT_TRUE(ok) << "game " << i << " seat " << s;
      // A refused move leaves the turn where it was, and EXPECT does not stop the function:
      // without this return the same decision could be asked for without end.
      if (!ok) return decisiones;
      ++decisiones;
    }
  }
  return decisiones;
}

}  // namespace

TEST(Experto, EveryCardItPlaysPassesTheAcceptanceRule) {
  tapete::platform::setLogSink([](std::string_view) {});
  tapete::sim::MesaSimulada mesa({NivelBot::experto, NivelBot::experto}, kPocas);
  AzarSemilla azar(3);
  int juegos = 0;
  for (int i = 0; i < 40; ++i) {
    tapete::sim::EntradaJuego e;
    Barajar(e.deck, azar);
    e.mano = azar.Rango(0, 4);
    // Both sides stay below the 11 that ends the match. High counts matter because they narrow the
    // bids: a side with 9 may only pass or bid 2, and one with 10 may only pass.
    e.juegos = {azar.Rango(0, 11), azar.Rango(0, 11)};
    tapete::sim::RegistroJuego r;
    mesa.Jugar(e, r);
    ASSERT_EQ(r.error, nullptr);
    // The same game again with every seat held to the acceptance rule.
    Juego::EstadoJuego j(e.deck, e.mano, e.juegos, 11, kPersonas);
    for (const auto& b : r.bids) ASSERT_TRUE(j.Apostar(b[0], b[1]).ok());
    // A cursor that only moves forward, so the songs must be recorded in the order of the cards
    // they precede.
    std::size_t cante = 0;
    for (std::size_t k = 0; k < r.plays.size(); ++k) {
      // `antesDe` is the index of the card a song comes before: with 4, it is announced after
      // plays[3] and before plays[4].
      while (cante < r.songs.size() && r.songs[cante].antesDe == static_cast<int>(k)) {
        ASSERT_TRUE(j.Anunciar(r.songs[cante].seat, r.songs[cante].palo, r.songs[cante].valor).ok());
        ++cante;
      }
      const Jugada& p = r.plays[k];
      ASSERT_TRUE(j.Jugar(p.jugador, p.carta).ok()) << "game " << i << " card " << k;
    }
    // A record cut short could hold nothing but valid cards; this makes sure it also reaches the
    // end of the game.
    EXPECT_TRUE(j.Terminado());
    ++juegos;
  }
  EXPECT_EQ(juegos, 40);
}

TEST(Experto, TheSameSeedGivesTheSameMatch) {
  tapete::platform::setLogSink([](std::string_view) {});
  const auto a = Partida({NivelBot::experto, NivelBot::libro}, 11);
  const auto b = Partida({NivelBot::experto, NivelBot::libro}, 11);
  // Two empty matches would compare equal and prove nothing.
  ASSERT_FALSE(a.empty());
  EXPECT_EQ(a, b);
  // The expert changes the play: the book alone gives another match on the same deals.
  EXPECT_NE(a, Partida({NivelBot::libro, NivelBot::libro}, 11));
}

TEST(Experto, ItDecidesOnlyFromWhatItsSeatMaySee) {
  tapete::platform::setLogSink([](std::string_view) {});
  const Experto::Perfiles perfiles{Experto::Perfil::experto, Experto::Perfil::libro, Experto::Perfil::experto,
                                   Experto::Perfil::libro};
  const int decisiones = JugarJuegos(21, 12, {0, 0}, [&](const Juego::EstadoJuego& j, int s) {
    // The same Pensador answers for both histories, so the equality also requires that one
    // decision leaves nothing behind that changes the next.
    Experto::Pensador p(s, perfiles, tapete::ApuestaDelLibro, kPocas);
    std::vector<Juego::Evento> eventos(j.Eventos().begin(), j.Eventos().end());
    // Other seats' own cards changed: nothing the seat may see has changed.
    std::vector<Juego::Evento> otros = eventos;
    // Five copies of one card are no possible hand, so reading another seat's event would feed the
    // decision nonsense. The deciding seat's own event stays intact.
    for (Juego::Evento& e : otros)
      if (e.tipo == Juego::Evento::Tipo::cartasPropias && e.asiento != s) e.cartas.fill(Carta(Palo::oros, Figura::as));
    if (j.Pujando()) {
      const int b = p.DecidirApuesta(eventos, 11);
      EXPECT_EQ(p.DecidirApuesta(otros, 11), b);
      return b;
    }
    const Carta c = p.DecidirCarta(eventos, 11);
    EXPECT_EQ(p.DecidirCarta(otros, 11), c);
    return NumeroCarta(c);
  });
  // JugarJuegos stops at a refused move, so the count shows that play went on. A full game under
  // pass is 4 bids and 20 cards, so 100 is passed only in the fifth such game.
  EXPECT_GT(decisiones, 100);
}

TEST(Experto, ADecisionInSlicesIsTheDecisionInOneGo) {
  int troceadas = 0;
  JugarJuegos(8, 6, {3, 6}, [&](const Juego::EstadoJuego& j, int s) {
    Experto::Pensador entero(s, {}, tapete::ApuestaDelLibro, kPocas);
    Experto::Pensador trozos(s, {}, tapete::ApuestaDelLibro, kPocas);
    // The sliced path has a fixed order: Empezar with the history, Pensar until it returns true,
    // and only then Apuesta or Carta.
    EXPECT_TRUE(trozos.Empezar(j.Eventos(), 11));
    int pasos = 0;
    while (!trozos.Pensar(1)) ++pasos;
    // `pasos` leaves out the call that finishes, so a decision counts as sliced from three calls
    // on: two that return false and the one that returns true.
    troceadas += pasos > 1;
    if (j.Pujando()) {
      const int b = entero.DecidirApuesta(j.Eventos(), 11);
      EXPECT_EQ(trozos.Apuesta(), b);
      return b;
    }
    const Carta c = entero.DecidirCarta(j.Eventos(), 11);
    EXPECT_EQ(trozos.Carta(), c);
    return NumeroCarta(c);
  });
  // Without this the test would also pass if each decision ended in its first call and nothing was
  // ever interrupted.
  EXPECT_GT(troceadas, 20);
}

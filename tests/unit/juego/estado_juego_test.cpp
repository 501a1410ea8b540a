// The game state on fixed deals: bidding, order of play, refusals and their messages, songs,
// events and who sees them.
#include <gtest/gtest.h>

#include <vector>

#include "../reglas/CartasTexto.h"
#include "Juego/EstadoJuego.h"
#include "Juego/EstadoPartida.h"
#include "Reglas/Apuesta.h"

using namespace Juego;
using Reglas::Carta;

namespace {

constexpr Controles kPersonaYBots{Control::persona, Control::computadora, Control::computadora,
                                  Control::computadora};

// A deck that deals `manos[s]` (five cards each, in the order dealt) with mano `mano`; the
// dealer's last card is the trump.
Reglas::Baraja Repartir(const std::array<std::array<Carta, 5>, 4>& manos, int mano) {
  Reglas::Baraja b;
  for (int s = 0; s < 4; ++s)
    for (int i = 0; i < 5; ++i) b[Reglas::PosicionDeCarta(s, mano, i)] = manos[s][i];
  return b;
}

// Seat 0: the pairs of copas and bastos and the oros as; trumps are espadas (the dealer,
// seat 3 with mano 0, holds the espadas rey last).
const std::array<std::array<Carta, 5>, 4> kManos{{
    {C("copas", "caballo"), C("copas", "rey"), C("bastos", "caballo"), C("bastos", "rey"), C("oros", "as")},
    {C("oros", "tres"), C("oros", "sota"), C("copas", "as"), C("espadas", "sota"), C("bastos", "sota")},
    {C("oros", "caballo"), C("oros", "rey"), C("copas", "tres"), C("espadas", "as"), C("bastos", "as")},
    {C("copas", "sota"), C("espadas", "tres"), C("espadas", "caballo"), C("bastos", "tres"), C("espadas", "rey")},
}};

EstadoJuego Nuevo(int mano = 0, std::array<int, 2> juegos = {0, 0}, Controles c = kPersonaYBots) {
  return EstadoJuego(Repartir(kManos, mano), mano, juegos, 11, c);
}

}  // namespace

TEST(EstadoJuego, DealsAndOpensTheBiddingWithTheMano) {
  const EstadoJuego j = Nuevo(0);
  EXPECT_EQ(j.Triunfo(), Reglas::Palo::espadas);
  EXPECT_EQ(j.Repartidor(), 3);
  for (int s = 0; s < 4; ++s) {
    EXPECT_TRUE(std::equal(j.Cartas(s).begin(), j.Cartas(s).end(), kManos[s].begin())) << s;
  }
  EXPECT_EQ(j.Turno(), 0);
  EXPECT_EQ(j.DecisionDe(0), Decision::apuesta);
  EXPECT_EQ(j.DecisionDe(1), Decision::ninguna);
  // Each seat sees its own five cards and nobody else's.
  for (int s = 0; s < 4; ++s) {
    int propias = 0;
    for (const Evento& e : j.Eventos())
      if (VisiblePara(e, s) && e.tipo == Evento::Tipo::cartasPropias) {
        ++propias;
        EXPECT_EQ(e.asiento, s);
        EXPECT_EQ(e.cartas, kManos[s]);
      }
    EXPECT_EQ(propias, 1);
  }
  EXPECT_EQ(j.Eventos().front().tipo, Evento::Tipo::reparto);
  EXPECT_EQ(j.Eventos().front().carta, C("espadas", "rey"));
}

TEST(EstadoJuego, BiddingEndsAsTheTableSpeaks) {
  struct Caso {
    int mano;
    std::vector<int> bids;  // in speaking order from the mano
    int contrato, declarante, lider;
  };
  const Caso casos[] = {
      {0, {2}, 2, 0, 0},           // the mano's Solo ends it; the mano leads
      {1, {1, 1, 1, 4}, 4, 0, 1},  // Varnela by seat 0 after three passes
      {0, {1, 5}, 5, 1, 0},        // Quintola by seat 1; the mano leads
      {2, {1, 1, 2}, 2, 0, 3},     // the mano is the declarer's partner: the seat after it leads
      {3, {1, 1, 1, 1}, 1, 2, 3},  // four passes: the seat before the mano is recorded
  };
  for (const Caso& k : casos) {
    EstadoJuego j = Nuevo(k.mano, {0, 0}, Controles{});
    int s = k.mano;
    for (int b : k.bids) {
      ASSERT_EQ(j.Turno(), s);
      ASSERT_TRUE(j.Apostar(s, b).ok());
      s = (s + 1) % 4;
    }
    EXPECT_FALSE(j.Pujando());
    EXPECT_EQ(j.Contrato(), k.contrato) << k.mano;
    EXPECT_EQ(j.Declarante(), k.declarante) << k.mano;
    EXPECT_EQ(j.Turno(), k.lider) << k.mano;
    EXPECT_EQ(j.DecisionDe(k.lider), Decision::carta);
    EXPECT_EQ(j.Eventos().back().tipo, Evento::Tipo::contrato);
    for (int t = 0; t < 4; ++t) {
      EXPECT_EQ(j.SeQuedaFuera(t), k.contrato > 1 && t == Reglas::Companero(k.declarante));
    }
  }
}

TEST(EstadoJuego, BidsAreLimitedByTheSidesNeed) {
  struct Caso { int juegosRojo; std::vector<int> posibles; };
  for (const Caso& k : {Caso{0, {1, 2, 4, 5}}, Caso{7, {1, 2, 4}}, Caso{9, {1, 2}}, Caso{10, {1}}}) {
    EstadoJuego j = Nuevo(0, {k.juegosRojo, 0});
    EXPECT_EQ(j.ApuestasPosibles(0), k.posibles) << k.juegosRojo;
    EXPECT_TRUE(j.ApuestasPosibles(1).empty()) << "not seat 1's turn";
  }
  EstadoJuego j = Nuevo(0, {10, 0});
  EXPECT_EQ(j.Apostar(0, 2).rechazo, Rechazo::apuestaNoOfrecida);
  EXPECT_EQ(j.Apostar(0, 3).rechazo, Rechazo::noEsApuesta);
  EXPECT_EQ(j.Apostar(1, 1).rechazo, Rechazo::fueraDeTurno);
  EXPECT_EQ(j.Jugar(0, C("oros", "as")).rechazo, Rechazo::fueraDeTurno) << "no card while bidding";
  EXPECT_EQ(j.Turno(), 0);
}

TEST(EstadoJuego, PersonCardsFollowTheAcceptanceRuleAndBotsOnlyTheirHand) {
  EstadoJuego j = Nuevo(3);  // dealer seat 2: trumps are bastos; seat 3 leads under pass
  ASSERT_EQ(j.Triunfo(), Reglas::Palo::bastos);
  for (int s : {3, 0, 1, 2}) {
    ASSERT_TRUE(j.Apostar(s, 1).ok());
  }
  ASSERT_EQ(j.Turno(), 3);
  EXPECT_EQ(j.Jugar(3, C("oros", "as")).rechazo, Rechazo::cartaNoEnMano);
  ASSERT_TRUE(j.Jugar(3, C("copas", "sota")).ok());
  // Seat 0 holds two copas, both above the led sota: a bastos is refused.
  EXPECT_EQ(j.PuedeJugar(0, C("bastos", "rey")), Rechazo::cartaNoValida);
  EXPECT_EQ(j.Jugar(0, C("bastos", "rey")).mensaje(), "Carta no valida.");
  EXPECT_EQ(j.Turno(), 0);
  EXPECT_EQ(j.CartasPosibles(0), (std::vector<Carta>{C("copas", "caballo"), C("copas", "rey")}));
  ASSERT_TRUE(j.Jugar(0, C("copas", "rey")).ok());
  // A computer player may play any card of its hand, even one the rule would refuse.
  ASSERT_TRUE(j.Jugar(1, C("oros", "tres")).ok()) << "seat 1 holds the copas as";
  ASSERT_TRUE(j.Jugar(2, C("copas", "tres")).ok());
  // Trick complete: seat 2's tres wins and leads; the trick is kept as the last one.
  EXPECT_EQ(j.Ronda(), 1);
  EXPECT_EQ(j.Bazas()[2], 1);
  EXPECT_EQ(j.Turno(), 2);
  EXPECT_TRUE(j.Baza().empty());
  EXPECT_EQ(j.UltimaBaza().size(), 4u);
  EXPECT_EQ(j.Eventos().back().tipo, Evento::Tipo::baza);
  EXPECT_EQ(j.Eventos().back().asiento, 2);
  EXPECT_EQ(j.Pila(Reglas::Equipo::Rojo).size(), 4u);
}

TEST(EstadoJuego, SongChecksRunInOrderWithTheirMessages) {
  // Seat 0 leads under pass with the pairs of copas and bastos (trumps espadas).
  EstadoJuego j = Nuevo(0);
  ASSERT_TRUE(j.Apostar(0, 1).ok());
  EXPECT_EQ(j.ComprobarCante(0, 20).mensaje(), "Tienes que esperar tu turno para cantar.");
  for (int s : {1, 2, 3}) {
    ASSERT_TRUE(j.Apostar(s, 1).ok());
  }
  EXPECT_EQ(j.Cantar(0, 20).mensaje(), "No puedes cantar.") << "nobody sings in the first trick";
  EXPECT_EQ(j.ComprobarCante(0, 20, false).mensaje(), "Tienes que esperar tu turno para cantar.");
  // Seat 0 leads the oros as, the others follow low: seat 0 wins and may sing.
  ASSERT_TRUE(j.Jugar(0, C("oros", "as")).ok());
  ASSERT_TRUE(j.Jugar(1, C("oros", "sota")).ok());
  ASSERT_TRUE(j.Jugar(2, C("oros", "caballo")).ok());
  ASSERT_TRUE(j.Jugar(3, C("copas", "sota")).ok());
  ASSERT_EQ(j.Turno(), 0);
  EXPECT_TRUE(j.PuedeCantar(0));
  EXPECT_TRUE(j.PuedeCantar(2));
  EXPECT_EQ(j.CantesPosibles(0), (std::vector<Reglas::Palo>{Reglas::Palo::copas, Reglas::Palo::bastos}));
  EXPECT_EQ(j.Cantar(0, 40).mensaje(), "No tienes las 40 para poder cantarlas.");
  const Respuesta r = j.Cantar(0, 20);
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r.palo, Reglas::Palo::copas);
  EXPECT_EQ(r.valor, 20);
  EXPECT_EQ(j.Eventos().back().tipo, Evento::Tipo::cante);
  EXPECT_EQ(j.Pila(Reglas::Equipo::Rojo).back().valor, 20);
  EXPECT_EQ(j.Cantar(0, 20).mensaje(), "No puedes cantar.") << "one song per won trick";
  EXPECT_FALSE(j.PuedeCantar(2));
  EXPECT_EQ(j.CantarComputadora(0, Reglas::Palo::bastos, 20).rechazo, Rechazo::canteNoValido);
  EXPECT_EQ(j.Anunciar(0, Reglas::Palo::bastos, 30).rechazo, Rechazo::canteNoValido);
  EXPECT_EQ(j.CantarComputadora(1, Reglas::Palo::bastos, 20).rechazo, Rechazo::fueraDeTurno);
  // A song the table takes as it comes counts for the singer's side, whoever's turn it is.
  EXPECT_TRUE(j.Anunciar(0, Reglas::Palo::bastos, 20).ok());
  EXPECT_EQ(j.Pila(Reglas::Equipo::Rojo).back().valor, 20);
  EXPECT_EQ(j.Cantados(0).size(), 2u);
  EXPECT_TRUE(j.Anunciar(1, Reglas::Palo::oros, 40).ok());
  EXPECT_EQ(j.Pila(Reglas::Equipo::Azul).back().valor, 40);
}

TEST(EstadoJuego, NoSongsUnderVarnela) {
  EstadoJuego j = Nuevo(1);
  ASSERT_TRUE(j.Apostar(1, 4).ok());
  EXPECT_EQ(j.Cantar(0, 20).mensaje(), "En Varnela y Quintola no se canta.");
  EXPECT_EQ(j.ComprobarCante(0, 20, false).mensaje(), "En Varnela y Quintola no se canta.");
}

TEST(EstadoJuego, MessagesOfEveryRefusal) {
  EXPECT_EQ(MensajeRechazo(Rechazo::cartaNoValida), "Carta no valida.");
  EXPECT_EQ(MensajeRechazo(Rechazo::cartaNoEnMano), "Carta no valida.");
  EXPECT_EQ(MensajeRechazo(Rechazo::canteYa40), "Ya has cantado las 40.");
  EXPECT_EQ(MensajeRechazo(Rechazo::canteSinCante), "No tienes cante.");
  EXPECT_TRUE(MensajeRechazo(Rechazo::fueraDeTurno).empty());
}

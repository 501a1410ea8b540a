// The seat's view: folded from a game state's events it must agree with the state on everything
// the seat may know, at every step; fed as a wire feeds it, it follows what it is told.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "Juego/EstadoJuego.h"
#include "Juego/EstadoPartida.h"
#include "Juego/VistaAsiento.h"
#include "Reglas/Apuesta.h"
#include "Reglas/Azar.h"
#include "Reglas/Baza.h"

using namespace Juego;
using Reglas::Carta;
using Reglas::Figura;
using Reglas::Palo;

namespace {

constexpr Controles kPersonas{Control::persona, Control::persona, Control::persona, Control::persona};

// std::span has no operator==, so the hands are copied into vectors, which gtest can compare and
// print.
std::vector<Carta> Vec(std::span<const Carta> s) { return {s.begin(), s.end()}; }

// What the view says about the seat must be what the state says.
void Comparar(const VistaAsiento& v, const EstadoJuego& j, int s) {
  // Both hands are compared as lists, so the order of the cards must agree too. A failed ASSERT
  // returns from this function only; the walk below asks HasFatalFailure to stop the whole test.
  ASSERT_EQ(Vec(v.Cartas()), Vec(j.Cartas(s)));
  EXPECT_EQ(v.Turno(), j.Turno());
  EXPECT_EQ(v.Pujando(), j.Pujando());
  EXPECT_EQ(v.Terminado(), j.Terminado());
  EXPECT_EQ(v.Triunfo(), j.Triunfo());
  EXPECT_EQ(v.CartaTriunfo(), j.CartaTriunfo());
  EXPECT_EQ(v.Mano(), j.Mano());
  EXPECT_EQ(v.Necesidad(), j.Necesidad(s));
  EXPECT_EQ(v.PuedeCantar(), j.PuedeCantar(s));
  EXPECT_TRUE(std::ranges::equal(j.Cantados(s), v.Cantados()));
  EXPECT_EQ(v.Bazas(), j.Bazas());
  EXPECT_EQ(v.Ronda(), j.Ronda());
  // The sizes must match before the loop, which indexes both tricks by the view's size and would
  // run past the end of a shorter one in the state.
  ASSERT_EQ(v.Baza().size(), j.Baza().size());
  for (std::size_t i = 0; i < v.Baza().size(); ++i) {
    EXPECT_EQ(v.Baza()[i].jugador, j.Baza()[i].jugador);
    EXPECT_EQ(v.Baza()[i].carta, j.Baza()[i].carta);
  }
  // Left out while the bidding is open: by then the view's contract can already be that of a bid
  // it has heard, as the Varnela case further down shows.
  if (!j.Pujando()) {
    EXPECT_EQ(v.Contrato(), j.Contrato());
    EXPECT_EQ(v.Declarante(), j.Declarante());
  }
  // The view knows how many cards each seat holds, even where it does not know which ones.
  for (int t = 0; t < 4; ++t) EXPECT_EQ(v.CartasEnMano(t), static_cast<int>(j.Cartas(t).size())) << t;
  EXPECT_EQ(v.ApuestasPosibles(), j.ApuestasPosibles(s));
  EXPECT_EQ(v.CartasPosibles(), j.CartasPosibles(s));
  // A refusal is compared by its reason alone; the suit is looked at only when the song is
  // accepted.
  for (int pedido : {20, 40}) {
    const Respuesta a = v.ComprobarCante(pedido), b = j.ComprobarCante(s, pedido);
    EXPECT_EQ(a.rechazo, b.rechazo) << pedido;
    if (a.ok()) {
      EXPECT_EQ(a.palo, b.palo);
    }
  }
  // Goes through the whole hand, not just the playable cards, so the reasons for refusing a card
  // are compared as well.
  for (const Carta& c : j.Cartas(s)) EXPECT_EQ(v.PuedeJugar(c), j.PuedeJugar(s, c));
}

}  // namespace

TEST(VistaAsiento, FoldedFromAGamesEventsItAgreesWithTheStateAtEveryStepForEverySeat) {
  // With a fixed seed the deals and choices come out the same on each run, so a failing game can
  // be met again.
  Reglas::AzarSemilla azar(20270102);
  EstadoPartida partida(11, kPersonas);
  int cantes = 0, contratos = 0;
  for (int juego = 0; juego < 60; ++juego) {
    // The match carries its score from game to game, which varies the need that limits the bids;
    // once it is over, a new one starts so that all 60 games are dealt.
    if (partida.Terminada()) partida.Reiniciar();
    EstadoJuego& j = *partida.Repartir(azar);
    // The views are made anew for each deal and the count of events read goes back to 0, so a game
    // is folded from its first event.
    std::array<VistaAsiento, 4> vistas{VistaAsiento(0), VistaAsiento(1), VistaAsiento(2), VistaAsiento(3)};
    std::size_t leidos = 0;
    // Hands the events not yet read to all four views, then compares each view with the state. One
    // move may add several events, and the state already reflects them all, so the comparison has
    // to wait until the last is applied. The counter lives outside the lambda, which keeps an
    // event from being applied twice.
    auto seguir = [&] {
      for (; leidos < j.Eventos().size(); ++leidos)
        for (VistaAsiento& v : vistas) v.Aplicar(j.Eventos()[leidos]);
      for (int s = 0; s < 4; ++s) {
        SCOPED_TRACE("seat " + std::to_string(s) + " game " + std::to_string(juego));
        Comparar(vistas[s], j, s);
      }
    };
    // Compares once before the first move, when the views have only the events of the deal.
    seguir();
    while (!j.Terminado()) {
      const int s = j.Turno();
      if (j.DecisionDe(s) == Decision::apuesta) {
        const auto posibles = j.ApuestasPosibles(s);
        // The draw is used as an index, so Rango's upper bound has to be exclusive: with three
        // possible bids it may give 0, 1 or 2.
        j.Apostar(s, posibles[azar.Rango(0, static_cast<int>(posibles.size()))]);
      } else {
        // Sings about one time in two when it can, 40 for the trump suit and 20 for another. A
        // song does not use up the turn: the same seat goes on to play a card, and the views are
        // compared in between.
        if (const auto palos = j.CantesPosibles(s); !palos.empty() && azar.Rango(0, 2) == 0) {
          cantes += j.Cantar(s, palos.front() == j.Triunfo() ? 40 : 20).ok();
          seguir();
        }
        const auto posibles = j.CartasPosibles(s);
        j.Jugar(s, posibles[azar.Rango(0, static_cast<int>(posibles.size()))]);
      }
      seguir();
      if (::testing::Test::HasFatalFailure()) return;
    }
    contratos += j.Contrato() > Reglas::kPaso;
  }
  // The walk must have met the cases that differ: songs, and contracts with a seat out.
  EXPECT_GT(cantes, 0);
  EXPECT_GT(contratos, 0);
}

TEST(VistaAsiento, TheOtherHandsAreNotKnownOnlyCountedAndWhatThePlaysImply) {
  // Seat 0 of mano 1 under pass; the other cards come from the table as they are played.
  VistaAsiento v(0);
  // Only one oros in this hand, so an oros lead leaves a single legal card; the trump is bastos.
  const std::array<Carta, 5> mias{Carta(Palo::oros, Figura::caballo), Carta(Palo::copas, Figura::sota),
                                  Carta(Palo::espadas, Figura::tres), Carta(Palo::bastos, Figura::as),
                                  Carta(Palo::bastos, Figura::rey)};
  const Carta triunfo(Palo::bastos, Figura::sota);
  v.Repartir(1, triunfo, mias, {0, 0}, 11);
  EXPECT_TRUE(v.Vista(triunfo)) << "the face-up trump is known to everybody";
  EXPECT_FALSE(v.Vista(Carta(Palo::oros, Figura::as)));
  // The bids come in seat order from the mano, seat 1, round to seat 0; the fourth pass closes the
  // bidding.
  for (int s : {1, 2, 3, 0}) v.Apuesta(s, Reglas::kPaso);
  EXPECT_FALSE(v.Pujando());
  EXPECT_EQ(v.Declarante(), 0) << "four passes end at the seat before the mano";
  EXPECT_EQ(v.Turno(), 1);
  v.Carta(1, Carta(Palo::oros, Figura::as));
  v.Carta(2, Carta(Palo::copas, Figura::tres));
  // Seat 1 led oros and seat 2 answered with copas, so seat 2 is marked as not following oros. The
  // leader can't fail to follow its own suit.
  EXPECT_TRUE(v.NoSiguio(2, Palo::oros));
  EXPECT_FALSE(v.NoSiguio(1, Palo::oros));
  EXPECT_EQ(v.CartasEnMano(2), 4);
  EXPECT_EQ(v.CartasEnMano(0), 5);
  EXPECT_TRUE(v.Vista(Carta(Palo::oros, Figura::as)));
  v.Carta(3, Carta(Palo::oros, Figura::rey));
  EXPECT_TRUE(v.MiTurno());
  // Oros was led and the hand holds one: only that card.
  EXPECT_EQ(v.CartasPosibles(), std::vector<Carta>{Carta(Palo::oros, Figura::caballo)});
  // Two different refusals: the sota of copas is in the hand but does not follow oros, while the
  // sota of oros would follow but is not held.
  EXPECT_EQ(v.PuedeJugar(Carta(Palo::copas, Figura::sota)), Rechazo::cartaNoValida);
  EXPECT_EQ(v.PuedeJugar(Carta(Palo::oros, Figura::sota)), Rechazo::cartaNoEnMano);
  EXPECT_EQ(v.PuedeApostar(Reglas::kSolo), Rechazo::fueraDeTurno);
  v.Carta(0, Carta(Palo::oros, Figura::caballo));
  // No winner was reported here. The view works it out from the four cards: no bastos fell, and
  // the as of oros is the best of the suit led, so seat 1 leads again.
  EXPECT_EQ(v.Turno(), 1) << "the full trick's winner by the rules";
  EXPECT_EQ(v.Cartas().size(), 4u);
}

TEST(VistaAsiento, AWireSourceNamesTurnsAndWinnersAndTheViewFollowsIt) {
  struct Caso {
    const char* nombre;
    std::function<void(VistaAsiento&)> pasos;
    std::function<void(const VistaAsiento&)> comprobar;
  };
  // The caballo and rey of oros are what the song of 20 in the cases below rests on. Bastos, the
  // trump, has its rey here but not its caballo.
  const std::array<Carta, 5> mias{Carta(Palo::oros, Figura::caballo), Carta(Palo::oros, Figura::rey),
                                  Carta(Palo::espadas, Figura::tres), Carta(Palo::bastos, Figura::as),
                                  Carta(Palo::bastos, Figura::rey)};
  const std::vector<Caso> casos = {
      {"a turn of -1 is nobody's",
       [](VistaAsiento& v) { v.FijarTurno(-1); },
       [](const VistaAsiento& v) {
         EXPECT_EQ(v.Turno(), -1);
         EXPECT_FALSE(v.MiTurno());
         EXPECT_EQ(v.PuedeApostar(Reglas::kPaso), Rechazo::fueraDeTurno);
       }},
      {"the end of the bidding with no bid heard",
       [](VistaAsiento& v) {
         v.FinApuestas(3, Reglas::kPaso);
         v.FijarTurno(0);
       },
       [&](const VistaAsiento& v) {
         EXPECT_TRUE(v.Jugando());
         EXPECT_EQ(v.CartasPosibles(), std::vector<Carta>(mias.begin(), mias.end())) << "leading: any card";
       }},
      {"the trick's winner as the source says, and the right to sing with it",
       [](VistaAsiento& v) {
         v.FinApuestas(3, Reglas::kPaso);
         // The trick is credited to seat 2 although no card was reported, so the view has to take
         // the source's word for the winner.
         v.Baza(2);
         v.FijarTurno(0);
       },
       [](const VistaAsiento& v) {
         EXPECT_EQ(v.GanadorUltimaBaza(), 2);
         EXPECT_TRUE(v.PuedeCantar()) << "the partner took it";
         EXPECT_TRUE(v.ComprobarCante(20).ok());
         EXPECT_EQ(v.ComprobarCante(20).palo, Palo::oros);
       }},
      {"another seat's song takes the right away",
       [](VistaAsiento& v) {
         v.FinApuestas(3, Reglas::kPaso);
         v.Baza(0);
         v.Cante(1, Palo::copas, 20);
         v.FijarTurno(0);
       },
       [](const VistaAsiento& v) { EXPECT_EQ(v.ComprobarCante(20).rechazo, Rechazo::canteDerecho); }},
      {"a Varnela bid stops the songs even before the bidding is closed",
       [](VistaAsiento& v) { v.Apuesta(0, Reglas::kVarnela); },
       [](const VistaAsiento& v) {
         EXPECT_EQ(v.Contrato(), Reglas::kVarnela);
         EXPECT_EQ(v.ApuestaDe(0), Reglas::kVarnela);
         EXPECT_EQ(v.ComprobarCante(20).rechazo, Rechazo::canteContrato);
         // Seat 2 is the partner of seat 0, two places on, and sits out when seat 0 plays alone.
         EXPECT_TRUE(v.SeQuedaFuera(2));
       }},
      {"the seat's own card leaves the hand only when the table reports it",
       [](VistaAsiento& v) {
         v.FinApuestas(3, Reglas::kPaso);
         v.FijarTurno(0);
         v.Carta(0, Carta(Palo::bastos, Figura::as));
       },
       [](const VistaAsiento& v) {
         EXPECT_FALSE(v.TengoCarta(Carta(Palo::bastos, Figura::as)));
         EXPECT_EQ(v.Cartas().size(), 4u);
         EXPECT_EQ(v.Turno(), 1);
       }},
      {"need 4 offers Varnela and Solo, not Quintola",
       [](VistaAsiento& v) { v.Repartir(0, Carta(Palo::bastos, Figura::sota), std::array<Carta, 5>{}, {7, 3}, 11); },
       [](const VistaAsiento& v) {
         // The step deals again over the loop's deal, with seat 0's side at 7 of 11, so it needs
         // 11 - 7 = 4. The hand is left at default cards, as only the score matters here.
         EXPECT_EQ(v.ApuestasPosibles(), (std::vector<int>{Reglas::kPaso, Reglas::kSolo, Reglas::kVarnela}));
       }},
  };
  // Each case starts from its own view, dealt to seat 0 as mano at 0-0, so steps of one case can't
  // affect another.
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    VistaAsiento v(0, 3);
    v.Repartir(0, Carta(Palo::bastos, Figura::sota), mias, {0, 0}, 11);
    c.pasos(v);
    c.comprobar(v);
  }
}

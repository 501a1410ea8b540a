// Deals of the unseen hands against the histories they come from: book games at every
// moment a seat decides, each deal checked against what the table showed.
#include <gtest/gtest.h>

#include <bit>

#include "Experto/Muestreo.h"
#include "Experto/Vista.h"
#include "GameBots/BotExperto.h"
#include "Juego/EstadoJuego.h"
#include "Reglas/Azar.h"
#include "Reglas/Baraja.h"
#include "Reglas/Cante.h"
#include "platform/Log.h"
#include "sim/MesaSimulada.h"

using namespace Reglas;
using Experto::Mascara;
using Tipo = Juego::Evento::Tipo;

namespace {

constexpr Juego::Controles kComputadoras{Juego::Control::computadora, Juego::Control::computadora,
                                         Juego::Control::computadora, Juego::Control::computadora};
// This has to agree with how Historia's games are played, because the checks below read each bid
// and each silence as the book's.
const Experto::Perfiles kLibro{Experto::Perfil::libro, Experto::Perfil::libro, Experto::Perfil::libro,
                               Experto::Perfil::libro};
// The sampler takes the bid rule by address, so it lives here as a constant that outlasts each
// Muestreador.
const Experto::ApuestaLibro kApuesta = tapete::ApuestaDelLibro;

// A played book game: its events.
std::vector<Juego::Evento> Historia(std::uint64_t semilla) {
  static tapete::sim::MesaSimulada mesa;
  AzarSemilla azar(semilla);
  Baraja deck;
  Barajar(deck, azar);
  Juego::EstadoJuego j(deck, azar.Rango(0, 4), {azar.Rango(0, 9), azar.Rango(0, 9)}, 11, kComputadoras);
  tapete::sim::RegistroJuego r;
  mesa.Jugar(j, r);
  // The state is local to this function, so its events are copied out before it is destroyed.
  return {j.Eventos().begin(), j.Eventos().end()};
}

// Why the deal `dealt` (each seat's five cards) could not have given `eventos`; empty when
// it could. The rules as the table and the book apply them, card by card.
std::string Incoherencia(std::span<const Juego::Evento> eventos, const std::array<Mascara, 4>& dealt) {
  Palo triunfo = Palo::oros;
  int mano = 0, contrato = 1;
  // Two views of the hands are kept: `manos` loses each card as it is played, while `dealt` stays
  // whole because bids were made on all five cards.
  std::array<Mascara, 4> manos = dealt;
  std::vector<Carta> baza;
  // The seats whose side has won a trick and has not seen a song since; these are the ones whose
  // silence says something.
  std::array<bool, 4> derecho{};
  bool canto = false;
  std::array<bool, 4> cantado{};  // by suit index
  std::array<int, 2> juegos{};
  Carta pinta;
  for (const Juego::Evento& e : eventos) {
    const int s = e.asiento;
    switch (e.tipo) {
      case Tipo::reparto:
        mano = s;
        pinta = e.carta;
        triunfo = e.carta.palo;
        juegos = {e.juegos[0], e.juegos[1]};
        // The dealer sits just before the mano (seat 3 when the mano is 0) and keeps the face-up
        // card as part of its hand.
        if (!(dealt[Repartidor(mano)] & Bit(pinta))) return "the dealer was not given the face-up card";
        break;
      case Tipo::apuesta: {
        std::array<Carta, 5> c{};
        int i = 0;
        // Each turn takes the lowest set bit and clears it: a mask with bits 2 and 4 gives card 2,
        // then card 4. The array has room for five, so `dealt[s]` may not hold more.
        for (Mascara m = dealt[s]; m; m &= m - 1) c[i++] = CartaDeNumero(std::countr_zero(m));
        // Partners share a score: seats 0 and 2 read juegos[0], seats 1 and 3 read juegos[1].
        if (tapete::ApuestaDelLibro(c, pinta, s, mano, juegos[s % 2], 11) != e.valor)
          return "seat " + std::to_string(s) + " would not have bid " + std::to_string(e.valor);
        break;
      }
      case Tipo::contrato: contrato = e.valor; break;
      case Tipo::cante:
        // Checked against the cards still in hand, since a pair with one card already played can
        // no longer be sung.
        if (!TieneCante(manos[s], e.palo)) return "seat " + std::to_string(s) + " sang without the pair";
        // One song uses up the right for the partner too, until a side wins another trick.
        derecho.fill(false);
        canto = true;
        // The singer still holds both cards after singing, so the suit is marked or the next
        // silence would be taken for a hidden pair.
        cantado[IndicePalo(e.palo)] = true;
        break;
      case Tipo::carta: {
        // Taken before the card leaves the hand: the checks below ask what the seat could have
        // played instead.
        const Mascara h = manos[s];
        if (!(h & Bit(e.carta))) return "seat " + std::to_string(s) + " played a card it was not given";
        // The book sings whenever it can, so playing a card in silence with the right to sing
        // rules out an unsung pair. Contracts without songs tell nothing here.
        if (derecho[s] && !canto && SeCanta(contrato))
          for (Palo p : kPalos)
            if (!cantado[IndicePalo(p)] && TieneCante(h, p)) return "seat " + std::to_string(s) + " kept quiet holding a pair";
        canto = false;
        // The seat that leads has no suit to follow, so the duties below bind only the later cards
        // of a trick.
        if (!baza.empty()) {
          const Carta w = baza[IndiceMejorCarta(baza, triunfo)];
          const Palo L = baza.front().palo;
          bool tieneL = false, triunfa = false, supera = false;
          for (Mascara m = h; m; m &= m - 1) {
            const Carta c = CartaDeNumero(std::countr_zero(m));
            tieneL = tieneL || c.palo == L;
            triunfa = triunfa || c.palo == triunfo;
            supera = supera || (c.palo == triunfo && w.palo == triunfo && c.valor > w.valor);
          }
          // The duties come in order: follow the led suit; failing that, trump a trick no trump is
          // winning; failing that, beat the winning trump. With copas led and a trump winning, a
          // hand with no copas and only lower trumps may play anything.
          if (tieneL && e.carta.palo != L) return "seat " + std::to_string(s) + " did not follow suit holding it";
          if (!tieneL && w.palo != triunfo && triunfa && e.carta.palo != triunfo)
            return "seat " + std::to_string(s) + " did not trump holding a trump";
          if (!tieneL && w.palo == triunfo && supera && !(e.carta.palo == triunfo && e.carta.valor > w.valor))
            return "seat " + std::to_string(s) + " did not overtrump holding a higher trump";
        }
        manos[s] &= ~Bit(e.carta);
        baza.push_back(e.carta);
        break;
      }
      case Tipo::baza:
        baza.clear();
        // The winner's partner gains the right as well, and the other side keeps any it had: if
        // seat 1 wins, seats 1 and 3 gain it while 0 and 2 stay as they were.
        for (int k = 0; k < 4; ++k) derecho[k] = derecho[k] || EquipoDe(k) == EquipoDe(s);
        break;
      default: break;
    }
  }
  return {};
}

}  // namespace

TEST(Muestreo, EveryDealHoldsWithThePublicEventsAtEveryDecision) {
  tapete::platform::setLogSink([](std::string_view) {});
  long muestras = 0, relajadas = 0, conHechos = 0;
  for (std::uint64_t semilla = 1; semilla <= 200; ++semilla) {
    const std::vector<Juego::Evento> h = Historia(semilla);
    for (std::size_t k = 1; k <= h.size(); ++k) {
      // Each moment a decision is due: before a bid or a card.
      if (k < h.size() && h[k].tipo != Tipo::apuesta && h[k].tipo != Tipo::carta) continue;
      if (k == h.size()) break;
      // The first k events are what has happened so far; h[k] is the decision about to be made and
      // serves only to name the seat.
      const std::span<const Juego::Evento> antes(h.data(), k);
      const int yo = h[k].asiento;
      const Experto::Vista v = Experto::Plegar(antes, yo, 11, kLibro);
      ASSERT_EQ(v.publica.Turno(), yo);
      // Counts the other seats about which the history says something. A silence noted in
      // `nsinCante` counts once for each of the three.
      for (int s = 0; s < 4; ++s) conHechos += (s != yo) && (v.prohibidas[s] || v.nsinCante);
      Experto::Muestreador m(v, &kApuesta);
      // Each moment gets its own seed, so a failure can be repeated alone: seed 3 at event 12
      // draws from 3012.
      AzarSemilla azar(semilla * 1000 + k);
      for (int i = 0; i < 10; ++i) {
        std::array<Mascara, 4> manos;
        ASSERT_TRUE(m.Muestra(azar, manos));
        ++muestras;
        ASSERT_EQ(manos[yo], v.mias);
        Mascara todas = 0;
        for (int s = 0; s < 4; ++s) {
          // Right hand sizes, no card in two hands and a union equal to the unplayed cards:
          // together these make the deal an exact split of what is left.
          EXPECT_EQ(std::popcount(manos[s]), v.Quedan(s)) << "seat " << s;
          EXPECT_EQ(todas & manos[s], 0u);
          todas |= manos[s];
        }
        EXPECT_EQ(todas, kTodas & ~v.jugadas);
        if (m.nivel() != Experto::Nivel::todo) {
          ++relajadas;
          continue;
        }
        std::array<Mascara, 4> dealt;
        // The hand as first dealt is what is left plus what the seat has played, which
        // Incoherencia needs to judge the bids.
        for (int s = 0; s < 4; ++s) dealt[s] = manos[s] | v.jugadasPor[s];
        const std::string por = Incoherencia(antes, dealt);
        ASSERT_EQ(por, "") << "seed " << semilla << " at event " << k << " for seat " << yo;
      }
    }
  }
  EXPECT_GT(conHechos, 100);              // the histories did tell something
  // Multiplying avoids a rounded division: of 20000 deals, at most 199 may be relaxed.
  EXPECT_LT(relajadas * 100, muestras);   // and the firm level nearly always holds
}

TEST(Muestreo, ATableOfFactsEachDealMustKeep) {
  // Trump oros. Seat 1 leads copas; seat 2 holds none and no trump (it discards a bastos);
  // seat 3 holds no copas and trumps low over nothing.
  Baraja deck = BarajaOrdenada();
  // Deal with mano 1: positions 0,4,8,12,16 to seat 1; 1,5,.. seat 2; 2,6,.. seat 3; 3,7,.. seat 0.
  const std::array<std::array<Carta, 5>, 4> manos{{
      {Carta(Palo::oros, Figura::as), Carta(Palo::oros, Figura::tres), Carta(Palo::espadas, Figura::as),
       Carta(Palo::espadas, Figura::tres), Carta(Palo::oros, Figura::rey)},  // seat 0 (dealer)
      {Carta(Palo::copas, Figura::as), Carta(Palo::copas, Figura::tres), Carta(Palo::copas, Figura::rey),
       Carta(Palo::copas, Figura::sota), Carta(Palo::espadas, Figura::sota)},  // seat 1
      {Carta(Palo::bastos, Figura::as), Carta(Palo::bastos, Figura::tres), Carta(Palo::bastos, Figura::rey),
       Carta(Palo::bastos, Figura::sota), Carta(Palo::espadas, Figura::rey)},  // seat 2
      {Carta(Palo::oros, Figura::sota), Carta(Palo::oros, Figura::caballo), Carta(Palo::copas, Figura::caballo),
       Carta(Palo::bastos, Figura::caballo), Carta(Palo::espadas, Figura::caballo)},  // seat 3
  }};
  // Four hands of five overwrite all 20 positions, so together they must name each card exactly
  // once.
  for (int s = 0; s < 4; ++s)
    for (int i = 0; i < 5; ++i) deck[PosicionDeCarta(s, 1, i)] = manos[s][i];
  Juego::EstadoJuego j(deck, 1, {0, 0}, 11, kComputadoras);
  // Confirms the layout: with mano 1 the dealer is seat 0, and its fifth card is the one turned
  // up.
  ASSERT_EQ(j.CartaTriunfo(), Carta(Palo::oros, Figura::rey));
  for (int s : {1, 2, 3, 0}) ASSERT_TRUE(j.Apostar(s, kPaso).ok());
  ASSERT_TRUE(j.Jugar(1, Carta(Palo::copas, Figura::sota)).ok());
  // Discarding a bastos on copas gives away two things: with a copas the seat would have had to
  // follow, and with an oros it would have had to trump.
  ASSERT_TRUE(j.Jugar(2, Carta(Palo::bastos, Figura::sota)).ok());
  // Seat 3 follows with its copas; seat 1 looks at what the others may hold.
  ASSERT_TRUE(j.Jugar(3, Carta(Palo::copas, Figura::caballo)).ok());

  // Seat 1 has already played and the turn is the dealer's, so the view is folded for a seat that
  // is not about to decide.
  const Experto::Vista v = Experto::Plegar(j.Eventos(), 1, 11, kLibro);
  struct Hecho {
    const char* nombre;
    int asiento;
    Mascara cartas;
    bool tiene;  // every deal gives the seat all of them (true) or none (false)
  };
  const Hecho hechos[] = {
      {"seat 2 holds no copas", 2, MascaraPalo(Palo::copas), false},
      {"seat 2 holds no trump", 2, MascaraPalo(Palo::oros), false},
      {"the dealer keeps the face-up card", 0, Bit(Carta(Palo::oros, Figura::rey)), true},
  };
  Experto::Muestreador m(v, &kApuesta);
  AzarSemilla azar(5);
  for (int i = 0; i < 200; ++i) {
    std::array<Mascara, 4> d;
    ASSERT_TRUE(m.Muestra(azar, d));
    // A held fact needs all its cards in the hand, not just one of them; a denied fact needs none.
    for (const Hecho& h : hechos) EXPECT_EQ(d[h.asiento] & h.cartas, h.tiene ? h.cartas : 0u) << h.nombre;
  }
  // The facts have to hold with no condition relaxed.
  EXPECT_EQ(m.nivel(), Experto::Nivel::todo);
}

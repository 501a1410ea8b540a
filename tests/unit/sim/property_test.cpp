// Over many random deals: every game the table runs between four bots keeps the rules.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Reglas/ListaFija.h"
#include "Reglas/Apuesta.h"
#include "Reglas/Azar.h"
#include "Reglas/Baza.h"
#include "Reglas/Cante.h"
#include "sim/MesaSimulada.h"
#include "sim/Partida.h"

using namespace Reglas;
using tapete::sim::EntradaJuego;
using tapete::sim::RegistroJuego;

namespace {

std::string Texto(Carta c) {
  return std::string(NombrePalo(c.palo)) + " " + std::string(NombreFigura(c.figura));
}

struct Cuentas {
  int juegos = 0;
  int contratos[6] = {};
  int cantes = 0;
  int sincarta = 0;
};

// Every failure names the deck position that breaks, so a failing game can be replayed.
void Comprobar(const EntradaJuego& e, const RegistroJuego& r, Cuentas& cuentas) {
  ASSERT_EQ(r.error, nullptr) << r.error;
  const Palo triunfo = PaloTriunfo(e.deck);

  // Bidding: from the mano, one bid each, the first contract ends it.
  ASSERT_GE(r.bids.size(), 1u);
  for (std::size_t i = 0; i < r.bids.size(); ++i) {
    EXPECT_EQ(r.bids[i][0], (e.mano + static_cast<int>(i)) % 4);
    EXPECT_TRUE(EsApuesta(r.bids[i][1])) << r.bids[i][1];
    const bool ultima = i + 1 == r.bids.size();
    if (!ultima) {
      EXPECT_EQ(r.bids[i][1], kPaso);
    }
    const int need = Necesidad(11, e.juegos[IndiceEquipo(EquipoDe(r.bids[i][0]))]);
    EXPECT_TRUE(ApuestaOfrecida(r.bids[i][1], need)) << "bid above need " << need;
  }
  EXPECT_TRUE(EsContrato(r.bids.back()[1]) || r.bids.size() == 4u);
  EXPECT_EQ(r.declarer, r.bids.back()[0]);
  EXPECT_EQ(r.contract, r.bids.back()[1]);
  EXPECT_EQ(r.leader, PrimerLider(e.mano, r.contract, r.declarer));

  // Play: every card from the hand, following suit when possible, never twice.
  std::array<Reglas::ListaFija<Carta, 5>, 4> manos;
  for (int s = 0; s < 4; ++s)
    for (Carta c : CartasDeAsiento(e.deck, s, e.mano)) manos[s].push_back(c);
  const int porBaza = CartasPorBaza(r.contract);
  ASSERT_EQ(r.plays.size(), static_cast<std::size_t>(5 * porBaza));
  ASSERT_EQ(r.tricks.size(), 5u);
  bool jugada[20] = {};
  std::array<int, 4> bazas{};
  for (int t = 0; t < 5; ++t) {
    const Jugada* baza = &r.plays[t * porBaza];
    const int lider = t == 0 ? r.leader : r.tricks[t - 1];
    for (int k = 0; k < porBaza; ++k) {
      const Jugada& j = baza[k];
      SCOPED_TRACE("trick " + std::to_string(t + 1) + " card " + std::to_string(k + 1) + ": seat " +
                   std::to_string(j.jugador) + " " + Texto(j.carta));
      EXPECT_EQ(j.jugador, k == 0 ? lider : SiguienteJugador(baza[k - 1].jugador, r.contract, r.declarer));
      EXPECT_FALSE(SeQuedaFuera(j.jugador, r.contract, r.declarer));
      const int id = 5 * IndicePalo(j.carta.palo) + OrdenFigura(j.carta.figura);
      EXPECT_FALSE(jugada[id]) << "played twice";
      jugada[id] = true;
      auto& mano = manos[j.jugador];
      ASSERT_TRUE(mano.contains(j.carta)) << "not in the hand";
      if (k > 0 && j.carta.palo != baza[0].carta.palo) {
        for (Carta c : mano) EXPECT_NE(c.palo, baza[0].carta.palo) << "held " << Texto(c) << " of the led suit";
      }
      mano.remove(j.carta);
    }
    EXPECT_EQ(r.tricks[t], GanadorBaza(std::span<const Jugada>(baza, porBaza), triunfo));
    ++bazas[r.tricks[t]];
  }
  EXPECT_EQ(r.bazas, bazas);
  EXPECT_EQ(r.bazas[0] + r.bazas[1] + r.bazas[2] + r.bazas[3], 5);

  // Songs: allowed contract, right won since the last song, the pair held, just before the card.
  int puntosCantes = 0;
  int ultimoCante = -1;
  bool cantado[4][4] = {};
  for (const auto& c : r.songs) {
    SCOPED_TRACE("song by seat " + std::to_string(c.seat) + " in " + std::string(NombrePalo(c.palo)));
    puntosCantes += c.valor;
    EXPECT_TRUE(SeCanta(r.contract));
    EXPECT_EQ(c.valor, ValorCante(c.palo, triunfo));
    ASSERT_LT(c.antesDe, static_cast<int>(r.plays.size()));
    EXPECT_EQ(r.plays[c.antesDe].jugador, c.seat) << "the singer's own card follows the song";
    bool derecho = false;
    for (int t = 0; t < 5; ++t) {
      const int fin = (t + 1) * porBaza;  // cards played when trick t was collected
      if (fin <= c.antesDe && fin > ultimoCante && EquipoDe(r.tricks[t]) == EquipoDe(c.seat)) derecho = true;
    }
    EXPECT_TRUE(derecho) << "no trick won by the singer's team since the last song";
    ultimoCante = c.antesDe;
    EXPECT_FALSE(cantado[c.seat][IndicePalo(c.palo)]) << "same suit twice";
    cantado[c.seat][IndicePalo(c.palo)] = true;
    // The hand at the moment of the song.
    Reglas::ListaFija<Carta, 5> mano;
    for (Carta k : CartasDeAsiento(e.deck, c.seat, e.mano)) mano.push_back(k);
    for (int i = 0; i < c.antesDe; ++i)
      if (r.plays[i].jugador == c.seat) mano.remove(r.plays[i].carta);
    EXPECT_TRUE(ComprobarCante(mano, c.palo));
  }

  // Points: the deck's 120 and the 10 of the last trick, songs, less the idle partner's cards.
  int fuera = 0;
  if (r.contract > kPaso)
    for (Carta c : CartasDeAsiento(e.deck, Companero(r.declarer), e.mano)) fuera += c.valor;
  EXPECT_EQ(r.points[0] + r.points[1], 130 + puntosCantes - fuera);

  // Games: the winner gains what the contract is worth.
  std::array<int, 2> juegos = e.juegos;
  juegos[IndiceEquipo(r.winner)] += JuegosPorContrato(r.contract);
  EXPECT_EQ(r.games, juegos);
  if (r.contract >= kVarnela) {
    EXPECT_EQ(r.winner == EquipoDe(r.declarer), r.bazas[r.declarer] >= r.contract);
  }

  ++cuentas.juegos;
  ++cuentas.contratos[r.contract];
  cuentas.cantes += static_cast<int>(r.songs.size());
  cuentas.sincarta += r.nocard ? 1 : 0;
}

}  // namespace

TEST(Propiedades, RandomDealsAtAnyScoreKeepTheRules) {
  tapete::sim::MesaSimulada mesa;
  AzarSemilla azar(20240611);
  EntradaJuego e;
  RegistroJuego r;
  Cuentas cuentas;
  for (int i = 0; i < 20000; ++i) {
    Barajar(e.deck, azar);
    e.mano = azar.Rango(0, 4);
    e.juegos = {azar.Rango(0, 11), azar.Rango(0, 11)};
    mesa.Jugar(e, r);
    SCOPED_TRACE("game " + std::to_string(i));
    Comprobar(e, r, cuentas);
    if (testing::Test::HasFailure()) break;
  }
  // The deals must have reached every contract and songs, or the checks above prove little.
  EXPECT_GT(cuentas.contratos[kPaso], 0);
  EXPECT_GT(cuentas.contratos[kSolo], 0);
  EXPECT_GT(cuentas.contratos[kVarnela], 0);
  EXPECT_GT(cuentas.contratos[kQuintola], 0);
  EXPECT_GT(cuentas.cantes, 0);
}

TEST(Propiedades, WholeMatchesKeepTheRulesAndEndAtEleven) {
  tapete::sim::MesaSimulada mesa;
  AzarSemilla azar(77);
  Cuentas cuentas;
  for (int m = 0; m < 300 && !testing::Test::HasFailure(); ++m) {
    int manoAnterior = -1;
    std::array<int, 2> juegos{};
    int jugados = 0;
    const bool ok = tapete::sim::JugarPartida(mesa, azar, [&](const EntradaJuego& e, const RegistroJuego& r) {
      if (manoAnterior >= 0) {
        EXPECT_EQ(e.mano, (manoAnterior + 1) % 4);
      }
      EXPECT_EQ(e.juegos, juegos);
      EXPECT_FALSE(juegos[0] >= 11 || juegos[1] >= 11) << "played after the match was over";
      manoAnterior = e.mano;
      juegos = r.games;
      ++jugados;
      Comprobar(e, r, cuentas);
    });
    EXPECT_TRUE(ok);
    EXPECT_TRUE(juegos[0] >= 11 || juegos[1] >= 11);
    EXPECT_GE(jugados, 3);  // no game is worth more than 5
  }
}

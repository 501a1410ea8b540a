/*
 * Checks how a finished game is decided, scored and shown, mostly through tables of cases.
 * GanadorJuego picks the winning side, PuntuarJuego adds up both piles and awards the games, and
 * the new tally then tells whether the match is over. Pairs are ordered Rojo, Azul, while tricks
 * go by seat; even seats play for Rojo and odd seats for Azul.
 */
#include <gtest/gtest.h>

#include <vector>

#include "CartasTexto.h"
#include "Reglas/Resultado.h"

using namespace Reglas;

TEST(Resultado, WinnerOfAGame) {
  struct Caso {
    const char* nombre;
    int contrato, declarante, mano;
    std::array<int, 2> puntos;
    std::array<int, 4> bazas;
    Equipo ganador;
  };
  // Contracts 1 and 2 go by points, and a tie goes to the mano's side. Varnela needs 4 tricks and
  // Quintola 5, taken by the declarer's own seat: in {1, 1, 0, 3} seats 1 and 3 have 4 together,
  // yet seat 3 fails with its 3. A failed contract gives the game to the other side.
  const Caso casos[] = {
      {"pass tie, mano odd", 1, 0, 1, {65, 65}, {1, 2, 1, 1}, Equipo::Azul},
      {"pass tie, mano even", 1, 1, 2, {65, 65}, {1, 2, 1, 1}, Equipo::Rojo},
      {"pass by points", 1, 3, 0, {40, 90}, {2, 1, 2, 0}, Equipo::Azul},
      {"Solo by 0, 70 to 60", 2, 0, 0, {70, 60}, {3, 2, 0, 0}, Equipo::Rojo},
      {"Solo tie goes to the mano's side, not the declarer", 2, 0, 3, {65, 65}, {3, 2, 0, 0}, Equipo::Azul},
      {"Varnela by 3 with 4 tricks", 4, 3, 3, {20, 110}, {1, 0, 0, 4}, Equipo::Azul},
      {"Varnela by 3 with 3 tricks, whatever the points", 4, 3, 3, {10, 120}, {1, 1, 0, 3}, Equipo::Rojo},
      {"Varnela by 0 with 5 tricks", 4, 0, 1, {130, 0}, {5, 0, 0, 0}, Equipo::Rojo},
      {"Quintola by 0 with 4 tricks", 5, 0, 0, {120, 10}, {4, 1, 0, 0}, Equipo::Azul},
      {"Quintola by 1 with 5 tricks", 5, 1, 0, {0, 130}, {0, 5, 0, 0}, Equipo::Azul},
  };
  for (const Caso& k : casos) {
    SCOPED_TRACE(k.nombre);
    EXPECT_EQ(GanadorJuego(k.contrato, k.declarante, k.mano, k.puntos, k.bazas), k.ganador);
  }
}

TEST(Resultado, GamesAwardedAndEndOfMatch) {
  struct Caso {
    const char* nombre;
    int contrato, declarante, mano;
    std::array<int, 2> puntos;
    std::array<int, 4> bazas;
    std::array<int, 2> antes, despues;
    bool terminada;
  };
  // The contract number is also the number of games awarded, and the other side gets as many when
  // the declarer fails: the lost Varnela takes Azul from 7 to 7 + 4 = 11.
  const Caso casos[] = {
      {"Rojo 10 wins a pass game", 1, 2, 3, {80, 50}, {2, 1, 1, 1}, {10, 4}, {11, 4}, true},
      {"Azul 9 wins a Solo", 2, 1, 1, {30, 100}, {1, 3, 0, 1}, {5, 9}, {5, 11}, true},
      {"Rojo 7 fails its Varnela, Azul 7", 4, 0, 0, {90, 40}, {3, 1, 0, 1}, {7, 7}, {7, 11}, true},
      {"Quintola made", 5, 2, 2, {130, 0}, {0, 0, 5, 0}, {0, 3}, {5, 3}, false},
      {"Solo made", 2, 0, 0, {70, 60}, {3, 2, 0, 0}, {1, 1}, {3, 1}, false},
  };
  for (const Caso& k : casos) {
    SCOPED_TRACE(k.nombre);
    // One entry carries all the points of the side. The total uses this figure and not the card's
    // value, so Carta{} is only a filler.
    const std::vector<EntradaPila> rojo{{EntradaPila::Tipo::carta, Carta{}, k.puntos[0]}};
    const std::vector<EntradaPila> azul{{EntradaPila::Tipo::carta, Carta{}, k.puntos[1]}};
    const ResultadoJuego r = PuntuarJuego(k.contrato, k.declarante, k.mano, rojo, azul, k.bazas, k.antes);
    EXPECT_EQ(r.puntos, k.puntos);
    EXPECT_EQ(r.juegos, k.despues);
    EXPECT_EQ(PartidaTerminada(r.juegos, 11), k.terminada);
  }
}

TEST(Resultado, PointsComeFromCardsMonteAndCante) {
  // Rojo took a trick of as, tres, rey and caballo and sang the 20; Azul the rest and the last trick.
  std::vector<EntradaPila> rojo;
  for (Carta c : {C("copas", "as"), C("copas", "tres"), C("copas", "rey"), C("oros", "caballo")})
    rojo.push_back(EntradaPila::DeCarta(c));
  rojo.push_back(EntradaPila::Cante(20));
  const std::vector<EntradaPila> azul{EntradaPila::DeCarta(C("bastos", "sota")), EntradaPila::Monte()};
  const ResultadoJuego r = PuntuarJuego(1, 3, 0, rojo, azul, {1, 1, 0, 0}, {0, 0});
  // 11 + 10 + 4 + 3 = 28 and the 20 make 48; 2 + 10 make 12.
  EXPECT_EQ(r.puntos, (std::array<int, 2>{48, 12}));
  EXPECT_EQ(r.ganador, Equipo::Rojo);
  EXPECT_EQ(r.juegos, (std::array<int, 2>{1, 0}));
}

TEST(Resultado, PanelFiguresAreTricksUnderVarnelaAndQuintola) {
  const std::array<int, 4> bazas{1, 3, 0, 1};
  EXPECT_TRUE(ResultadoEnBazas(4));
  EXPECT_TRUE(ResultadoEnBazas(5));
  EXPECT_FALSE(ResultadoEnBazas(2));
  EXPECT_FALSE(ResultadoEnBazas(1));
  // Here partners' tricks are added together, unlike in the contract check: 1 + 0 for Rojo, 3 + 1
  // for Azul.
  EXPECT_EQ(CifrasResultado(4, {70, 60}, bazas), (std::array<int, 2>{1, 4}));
  EXPECT_EQ(CifrasResultado(2, {70, 60}, bazas), (std::array<int, 2>{70, 60}));
  EXPECT_EQ(NombreEquipo(Equipo::Rojo), "Rojo");
  EXPECT_EQ(NombreEquipo(Equipo::Azul), "Azul");
}

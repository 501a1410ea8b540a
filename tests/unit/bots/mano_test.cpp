// Hand order: the exchange passes, which plans rely on position by position.
#include <gtest/gtest.h>

#include <algorithm>

#include "MesaPrueba.h"
#include "Reglas/Baraja.h"

namespace prueba {
namespace {

struct CasoOrden {
  const char* nombre;
  Palo triunfo;
  std::array<Carta, 5> repartidas;
  std::array<Carta, 5> orden;
};

void PrintTo(const CasoOrden& c, std::ostream* os) { *os << c.nombre; }

const CasoOrden kCasosOrden[] = {
    // Side suits follow the passes, not the deal: oros before copas here...
    {"oros_antes_que_copas", bastos,
     {Carta(oros, rey), Carta(bastos, caballo), Carta(oros, sota), Carta(copas, caballo),
      Carta(oros, caballo)},
     {Carta(bastos, caballo), Carta(oros, rey), Carta(oros, caballo), Carta(oros, sota),
      Carta(copas, caballo)}},
    // ...and oros, dealt first, ends last here.
    {"oros_repartido_primero_queda_ultimo", espadas,
     {Carta(oros, as), Carta(espadas, sota), Carta(espadas, caballo), Carta(bastos, rey),
      Carta(espadas, rey)},
     {Carta(espadas, rey), Carta(espadas, caballo), Carta(espadas, sota), Carta(bastos, rey),
      Carta(oros, as)}},
    // Already in order: nothing moves.
    {"ya_ordenada", oros,
     {Carta(oros, rey), Carta(oros, caballo), Carta(copas, as), Carta(espadas, as),
      Carta(bastos, sota)},
     {Carta(oros, rey), Carta(oros, caballo), Carta(copas, as), Carta(espadas, as),
      Carta(bastos, sota)}},
    // The same three side cards dealt in another order keep another suit order.
    {"sota_entre_los_ases", oros,
     {Carta(espadas, as), Carta(oros, rey), Carta(bastos, sota), Carta(oros, caballo),
      Carta(copas, as)},
     {Carta(oros, rey), Carta(oros, caballo), Carta(bastos, sota), Carta(espadas, as),
      Carta(copas, as)}},
};

class OrdenMano : public ::testing::TestWithParam<CasoOrden> {};

TEST_P(OrdenMano, SigueLasPasadas) {
  const CasoOrden& caso = GetParam();
  std::array<Carta, 5> m = caso.repartidas;
  tapete::OrdenarMano(m, caso.triunfo);
  EXPECT_EQ(Nombres(m), Nombres(caso.orden));
}

TEST_P(OrdenMano, ElBotGuardaLaManoEnEseOrden) {
  const CasoOrden& caso = GetParam();
  MesaPrueba mesa;
  Bot bot("Bot", "b1", "1", mesa);
  // Face-up card of the trump suit that the bot does not hold.
  Carta pinta(caso.triunfo, tres);
  for (Figura f : kFigurasBaraja) {
    const Carta c(caso.triunfo, f);
    if (std::find(caso.repartidas.begin(), caso.repartidas.end(), c) == caso.repartidas.end()) {
      pinta = c;
      break;
    }
  }
  Repartir(bot, caso.repartidas, pinta, 0);
  EXPECT_EQ(Nombres(bot.miscartas), Nombres(caso.orden));
}

INSTANTIATE_TEST_SUITE_P(Ejemplos, OrdenMano, ::testing::ValuesIn(kCasosOrden),
                         [](const auto& info) { return std::string(info.param.nombre); });

// Every deal order of every hand: trumps first in decreasing value, then each side suit
// together in decreasing value. A wrong pass shows up here even where the examples agree.
TEST(OrdenManoTodas, TriunfosPrimeroYPalosJuntos) {
  const Baraja baraja = BarajaOrdenada();
  int manos = 0;
  std::array<int, 5> idx{};
  for (idx[0] = 0; idx[0] < 20; ++idx[0])
    for (idx[1] = idx[0] + 1; idx[1] < 20; ++idx[1])
      for (idx[2] = idx[1] + 1; idx[2] < 20; ++idx[2])
        for (idx[3] = idx[2] + 1; idx[3] < 20; ++idx[3])
          for (idx[4] = idx[3] + 1; idx[4] < 20; ++idx[4]) {
            std::array<int, 5> perm = idx;
            do {
              std::array<Carta, 5> m;
              for (int i = 0; i < 5; ++i) m[i] = baraja[perm[i]];
              tapete::OrdenarMano(m, copas);
              ++manos;
              bool fuera = false;
              for (int i = 0; i < 5; ++i) {
                const bool t = m[i].palo == copas;
                ASSERT_FALSE(t && fuera) << "a trump after a side card";
                fuera = fuera || !t;
                if (i > 0 && m[i].palo == m[i - 1].palo) {
                  ASSERT_GT(m[i - 1].valor, m[i].valor) << "a suit not in decreasing value";
                }
                if (i > 0 && m[i].palo != m[i - 1].palo) {
                  for (int k = 0; k < i - 1; ++k)
                    ASSERT_NE(m[k].palo, m[i].palo) << "a side suit split in two";
                }
              }
            } while (std::next_permutation(perm.begin(), perm.end()));
          }
  EXPECT_EQ(manos, 15504 * 120);
}

}  // namespace
}  // namespace prueba

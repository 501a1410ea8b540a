// Reading a dealt hand: book play, its plan and lead cards, and the bid.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "MesaPrueba.h"
#include "Reglas/Baraja.h"
#include "platform/Log.h"

namespace prueba {
namespace {

// The bot sits at seat 1; the relation to the mano picks the mano's seat.
constexpr int kM = 1;  // the bot is mano
constexpr int kP = 3;  // its partner is mano
constexpr int kO = 0;  // an opponent is mano

struct CasoLibro {
  const char* nombre;
  Carta pinta;
  int mano;
  std::array<Carta, 5> repartidas;
  int jugada;
  std::vector<Carta> plan;
  std::optional<Carta> arrastre;
  std::optional<Carta> arrastre2;
  int apuesta;
};

void PrintTo(const CasoLibro& c, std::ostream* os) { *os << c.nombre; }

const Carta Ao(oros, as), To(oros, tres), Ro(oros, rey), Co(oros, caballo), So(oros, sota);

const CasoLibro kCasos[] = {
    {"l1_mano_cinco_cartas_en_orden", Ro, kM,
     {Ao, To, Co, So, Carta(copas, as)}, 1,
     {Ao, To, Co, So, Carta(copas, as)}, {}, {}, 5},
    // Face-up "as": book play 6, plan and lead depend on who is mano.
    {"l6_contrario_mano", Ao, kO,
     {To, Ro, Co, So, Carta(copas, tres)}, 6,
     {Carta(copas, tres), To, Ro, Co, So}, Ro, {}, 2},
    {"l6_mano", Ao, kM,
     {To, Ro, Co, So, Carta(copas, tres)}, 6,
     {Ro, To, Co, Carta(copas, tres), So}, {}, {}, 2},
    // Book play 5 with the face-up "tres": the "as" leads though the plan ranks the "rey" first.
    {"l5_mano", To, kM,
     {Ao, Ro, Co, So, Carta(copas, tres)}, 5,
     {Ro, Ao, Co, So, Carta(copas, tres)}, Ao, {}, 4},
    {"l5_contrario_mano", To, kO,
     {Ao, Ro, Co, So, Carta(copas, tres)}, 5,
     {Ro, Ao, Co, So, Carta(copas, tres)}, Ao, {}, 4},
    {"l5_companero_mano_es_l4", To, kP,
     {Ao, Ro, Co, So, Carta(copas, tres)}, 4,
     {Ao, Ro, Co, So, Carta(copas, tres)}, {}, {}, 4},
    // Book play 27: only under P, and then only with the face-up "as" or the trump rey-caballo.
    {"l27_mano_ninguna", To, kM,
     {Ro, Co, Carta(copas, as), Carta(espadas, as), Carta(bastos, sota)}, 0, {}, {}, {}, 1},
    {"l27_contrario_ninguna", To, kO,
     {Ro, Co, Carta(copas, as), Carta(espadas, as), Carta(bastos, sota)}, 0, {}, {}, {}, 1},
    {"l27_companero_rey_caballo", To, kP,
     {Ro, Co, Carta(copas, as), Carta(espadas, as), Carta(bastos, sota)}, 27,
     {Carta(copas, as), Carta(espadas, as), Carta(bastos, sota), Co, Ro}, {}, {}, 2},
    {"l27_companero_arriba_as", Ao, kP,
     {To, Co, Carta(copas, as), Carta(espadas, as), Carta(bastos, sota)}, 27,
     {Carta(copas, as), Carta(espadas, as), Carta(bastos, sota), Co, To}, To, {}, 2},
    {"l27_companero_otro_caso_ninguna", Ro, kP,
     {To, Co, Carta(copas, as), Carta(espadas, as), Carta(bastos, sota)}, 0, {}, {}, {}, 1},
    // Book play 2 bids "Quintola" without the trump "tres".
    {"l2_mano_quintola_sin_tres", To, kM,
     {Ao, Ro, Co, So, Carta(copas, as)}, 2,
     {Ao, Ro, Co, So, Carta(copas, as)}, {}, {}, 5},
    {"l2_contrario", To, kO,
     {Ao, Ro, Co, So, Carta(copas, as)}, 2,
     {Ro, Ao, Co, So, Carta(copas, as)}, Ao, {}, 5},
    // Book play 16 falls to "Solo" when card 5 is a "sota"...
    {"l16_mano_sota_quinta_solo", So, kM,
     {Ao, To, Ro, Carta(copas, caballo), Carta(copas, sota)}, 16,
     {Ao, To, Carta(copas, sota), Carta(copas, caballo), Ro}, {}, {}, 2},
    {"l16_mano_sin_sota_varnela", So, kM,
     {Ao, To, Ro, Carta(copas, rey), Carta(copas, caballo)}, 16,
     {Ao, To, Carta(copas, caballo), Carta(copas, rey), Ro}, {}, {}, 4},
    // ...while book play 18 with the face-up "as" rises to "Varnela" when it is.
    {"l18_companero_arriba_as_sota_varnela", Ao, kP,
     {To, Ro, Co, Carta(copas, caballo), Carta(copas, sota)}, 18,
     {Carta(copas, sota), Ro, Co, Carta(copas, caballo), To}, To, {}, 4},
    {"l18_companero_arriba_as_sin_sota_solo", Ao, kP,
     {To, Ro, Co, Carta(copas, rey), Carta(copas, caballo)}, 18,
     {Carta(copas, caballo), Ro, Co, Carta(copas, rey), To}, To, {}, 2},
    // Book play 7 under O leads card 1, then card 2.
    {"l7_contrario_dos_arrastres", Ro, kO,
     {Ao, To, So, Carta(copas, as), Carta(espadas, as)}, 7,
     {So, Ao, To, Carta(copas, as), Carta(espadas, as)}, Ao, To, 4},
    {"l8_companero_as_rey_caballo", To, kP,
     {Ao, Ro, Co, Carta(copas, as), Carta(espadas, as)}, 8,
     {Ao, Co, Carta(copas, as), Carta(espadas, as), Ro}, Ao, {}, 4},
    {"l8_contrario_as_rey_caballo", To, kO,
     {Ao, Ro, Co, Carta(copas, as), Carta(espadas, as)}, 8,
     {Ao, Co, Carta(copas, as), Carta(espadas, as), Ro}, {}, {}, 2},
    {"l17_companero_as_rey_caballo_sota", To, kP,
     {Ao, Ro, Co, Carta(copas, caballo), Carta(copas, sota)}, 17,
     {Ao, Carta(copas, sota), Carta(copas, caballo), Co, Ro}, {}, {}, 2},
    // Plans that name the side aces in hand order, the other side card among them.
    {"l25_mano", Ro, kM,
     {Ao, To, Carta(espadas, sota), Carta(copas, as), Carta(espadas, as)}, 25,
     {Ao, To, Carta(espadas, as), Carta(copas, as), Carta(espadas, sota)}, {}, {}, 4},
    {"l26_contrario", To, kO,
     {Carta(bastos, sota), Carta(espadas, as), Co, Carta(copas, as), Ao}, 26,
     {Carta(copas, as), Carta(espadas, as), Carta(bastos, sota), Co, Ao}, Ao, {}, 2},
    {"l30_mano", To, kM,
     {Ao, Carta(copas, as), Carta(espadas, as), Carta(bastos, as), Carta(copas, sota)}, 30,
     {Ao, Carta(copas, as), Carta(bastos, as), Carta(espadas, as), Carta(copas, sota)}, {}, {}, 4},
    {"l31_mano", To, kM,
     {Ro, Carta(copas, as), Carta(espadas, as), Carta(bastos, as), Carta(copas, sota)}, 31,
     {Ro, Carta(copas, as), Carta(bastos, as), Carta(espadas, as), Carta(copas, sota)}, {}, {}, 2},
    {"l31_contrario_ninguna", To, kO,
     {Ro, Carta(copas, as), Carta(espadas, as), Carta(bastos, as), Carta(copas, sota)}, 0, {}, {},
     {}, 1},
    {"l28_mano", Ro, kM,
     {Ao, To, Carta(copas, as), Carta(copas, tres), Carta(copas, sota)}, 28,
     {Ao, To, Carta(copas, as), Carta(copas, tres), Carta(copas, sota)}, {}, {}, 5},
    {"l29_companero_no_es_l28", Ro, kP,
     {Ao, To, Carta(copas, as), Carta(copas, tres), Carta(copas, sota)}, 29,
     {Carta(copas, as), Carta(copas, tres), Carta(copas, sota), To, Ao}, Ao, {}, 2},
    // No book play.
    {"sin_triunfo", Ao, kM,
     {Carta(copas, as), Carta(copas, tres), Carta(espadas, as), Carta(bastos, as),
      Carta(bastos, tres)}, 0, {}, {}, {}, 1},
    {"un_triunfo_dos_ases", To, kM,
     {Ao, Carta(copas, as), Carta(espadas, as), Carta(bastos, rey), Carta(bastos, tres)}, 0, {},
     {}, {}, 1},
    {"tres_triunfos_sin_as_dos_palos", Ao, kM,
     {To, Ro, Co, Carta(copas, rey), Carta(espadas, sota)}, 0, {}, {}, {}, 1},
};

class LibroJugadas : public ::testing::TestWithParam<CasoLibro> {};

TEST_P(LibroJugadas, JugadaPlanArrastresYApuesta) {
  const CasoLibro& caso = GetParam();
  MesaPrueba mesa;
  Bot bot("Bot", "b1", "1", mesa);
  Repartir(bot, caso.repartidas, caso.pinta, caso.mano);
  EXPECT_EQ(bot.JL_NJugada, caso.jugada);
  EXPECT_EQ(Nombres(bot.JL_CartasJugada), Nombres(caso.plan));
  EXPECT_EQ(bot.JL_CartaArrastre, caso.arrastre);
  EXPECT_EQ(bot.JL_CartaArrastre2, caso.arrastre2);
  EXPECT_EQ(bot.myapuesta, caso.apuesta);
  EXPECT_EQ(bot.PedirApuesta(), caso.apuesta);  // need 11: nothing lowered
  EXPECT_TRUE(mesa.respuestas.empty());
}

INSTANTIATE_TEST_SUITE_P(Casos, LibroJugadas, ::testing::ValuesIn(kCasos),
                         [](const auto& info) { return std::string(info.param.nombre); });

TEST(Creacion, IdentidadYAsiento) {
  MesaPrueba mesa;
  Bot bot("Lola", "bot2", "2", mesa);
  EXPECT_EQ(bot.Asiento(), 2);
  EXPECT_EQ(bot.yo.name, "Lola");
  EXPECT_EQ(bot.yo.id, "bot2");
  EXPECT_EQ(bot.yo.asiento, "2");
  EXPECT_EQ(bot.yo.mesa, "");
  EXPECT_EQ(bot.yo.voz, 0);
  EXPECT_EQ(bot.njuegosganar, 11);
  EXPECT_EQ(bot.apuestaencurso, 1);
  EXPECT_TRUE(bot.miscartas.empty());

  tapete::platform::LogCapture log;
  Bot malo("X", "x", "siete", mesa);
  EXPECT_EQ(malo.Asiento(), 0);
  EXPECT_TRUE(log.contains("siete"));
}

// PedirApuesta keeps the bid within the games the team still needs; the book play stays.
struct CasoApuesta {
  const char* nombre;
  int puntos;
  int apuesta;
};

void PrintTo(const CasoApuesta& c, std::ostream* os) { *os << c.nombre; }

const CasoApuesta kApuestas[] = {
    {"falta_11", 0, 5}, {"falta_5", 6, 5}, {"falta_4", 7, 4},
    {"falta_3", 8, 2},  {"falta_2", 9, 2}, {"falta_1", 10, 1},
};

class ApuestaLimitada : public ::testing::TestWithParam<CasoApuesta> {};

TEST_P(ApuestaLimitada, LibroUnoSegunLoQueFalta) {
  const CasoApuesta& caso = GetParam();
  MesaPrueba mesa;
  Bot bot("Bot", "b1", "1", mesa);
  Repartir(bot, {Ao, To, Co, So, Carta(copas, as)}, Ro, kM, caso.puntos);
  ASSERT_EQ(bot.myapuesta, 5);
  EXPECT_EQ(bot.PedirApuesta(), caso.apuesta);
  EXPECT_EQ(bot.myapuesta, caso.apuesta);
  EXPECT_EQ(bot.JL_NJugada, 1);
  EXPECT_EQ(bot.JL_CartasJugada.size(), 5u);
}

INSTANTIATE_TEST_SUITE_P(Necesidad, ApuestaLimitada, ::testing::ValuesIn(kApuestas),
                         [](const auto& info) { return std::string(info.param.nombre); });

TEST(Apuesta, SinJugadaPasaSiempre) {
  MesaPrueba mesa;
  Bot bot("Bot", "b1", "1", mesa);
  Repartir(bot, {Carta(copas, as), Carta(copas, tres), Carta(espadas, rey), Carta(bastos, as),
                 Carta(bastos, tres)},
           Ao, kM, 3);
  EXPECT_EQ(bot.PedirApuesta(), 1);
}

// The dealer's fifth card is the face-up card, and it counts as a trump.
TEST(Reparto, ElRepartidorTieneLaCartaVistaComoTriunfo) {
  // Mano 2: seat 1 is the dealer and gets positions 3, 7, 11, 15 and 19.
  const int mano = 2, asiento = 1;
  ASSERT_EQ(Repartidor(mano), asiento);
  Baraja baraja = BarajaOrdenada();
  const Carta suyas[5] = {To, Ro, Co, So, Ao};  // the "as" goes to position 19
  for (int i = 0; i < 5; ++i) {
    const int destino = PosicionDeCarta(asiento, mano, i);
    auto it = std::find(baraja.begin(), baraja.end(), suyas[i]);
    std::swap(*it, baraja[destino]);
  }
  ASSERT_EQ(CartaTriunfo(baraja), Ao);

  MesaPrueba mesa;
  Bot bot("Bot", "b1", "1", mesa);
  bot.DatosPartida(CartasDeAsiento(baraja, asiento, mano), CartaTriunfo(baraja), mano, 0);
  EXPECT_EQ(bot.pinta, Ao);
  EXPECT_EQ(Nombres(bot.miscartas), Nombres(std::vector<Carta>{Ao, To, Ro, Co, So}));
  EXPECT_EQ(bot.JL_NJugada, 1);  // five trumps
  EXPECT_EQ(bot.myapuesta, 5);
}

// Every hand, every face-up trump it does not hold, every relation: a book play's plan orders
// exactly the five cards of the hand and its lead cards are in the hand; no book play means
// an empty plan and a pass.
TEST(LibroTodas, PlanesCompletosYApuestasValidas) {
  const Baraja baraja = BarajaOrdenada();
  MesaPrueba mesa;
  Bot bot("Bot", "b1", "1", mesa);
  std::array<int, 32> vistas{};
  std::array<int, 5> idx{};
  for (idx[0] = 0; idx[0] < 20; ++idx[0])
    for (idx[1] = idx[0] + 1; idx[1] < 20; ++idx[1])
      for (idx[2] = idx[1] + 1; idx[2] < 20; ++idx[2])
        for (idx[3] = idx[2] + 1; idx[3] < 20; ++idx[3])
          for (idx[4] = idx[3] + 1; idx[4] < 20; ++idx[4]) {
            std::array<Carta, 5> m;
            for (int i = 0; i < 5; ++i) m[i] = baraja[idx[i]];
            for (Figura f : kFigurasBaraja) {
              const Carta pinta(oros, f);
              if (std::find(m.begin(), m.end(), pinta) != m.end()) continue;
              for (int mano : {kM, kP, kO}) {
                bot.DatosPartida(m, pinta, mano, 0);
                ++vistas[bot.JL_NJugada];
                if (bot.JL_NJugada == 0) {
                  ASSERT_TRUE(bot.JL_CartasJugada.empty());
                  ASSERT_FALSE(bot.JL_CartaArrastre || bot.JL_CartaArrastre2);
                  ASSERT_EQ(bot.myapuesta, 1);
                  continue;
                }
                ASSERT_EQ(bot.JL_CartasJugada.size(), 5u);
                for (const Carta& c : m) ASSERT_TRUE(bot.JL_CartasJugada.contains(c));
                if (bot.JL_CartaArrastre) {
                  ASSERT_TRUE(bot.miscartas.contains(*bot.JL_CartaArrastre));
                }
                if (bot.JL_CartaArrastre2) {
                  ASSERT_TRUE(bot.JL_CartaArrastre);
                }
                ASSERT_TRUE(bot.myapuesta == 2 || bot.myapuesta == 4 || bot.myapuesta == 5);
              }
            }
          }
  // Every one of the 31 book plays can be dealt.
  for (int n = 1; n <= 31; ++n) EXPECT_GT(vistas[n], 0) << "book play " << n;
}

}  // namespace
}  // namespace prueba

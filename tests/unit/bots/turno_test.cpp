// The turn: candidates, the general choice by situation, the book play and its lead cards,
// and the one case where no rule names a card.
#include <gtest/gtest.h>

#include <algorithm>

#include "MesaPrueba.h"
#include "platform/Log.h"

namespace prueba {
namespace {

// Trump "oros" throughout; the bot sits at seat 1, its partner at seat 3.
const Carta Ao(oros, as), To(oros, tres), Ro(oros, rey), Co(oros, caballo), So(oros, sota);
const Carta Ac(copas, as), Tc(copas, tres), Rc(copas, rey), Cc(copas, caballo), Sc(copas, sota);
const Carta Ae(espadas, as), Te(espadas, tres), Re(espadas, rey), Ce(espadas, caballo),
    Se(espadas, sota);
const Carta Ab(bastos, as), Tb(bastos, tres), Rb(bastos, rey), Cb(bastos, caballo),
    Sb(bastos, sota);

struct CasoEleccion {
  const char* nombre;
  std::vector<Carta> mano;
  int trick;
  int contrato;
  std::vector<Reglas::Jugada> baza;
  Carta esperada;
};

void PrintTo(const CasoEleccion& c, std::ostream* os) { *os << c.nombre; }

const CasoEleccion kCasos[] = {
    // Situation 1: cannot beat.
    {"s1_sin_companero_la_alta", {Rc, Sc, Rb, Sb, Ce}, 1, 1, {{0, Tc}}, Rc},
    {"s1_salida_as_la_baja", {Rc, Sc, Rb, Sb, Ce}, 1, 1, {{0, Ac}}, Sc},
    {"s1_companero_gana_con_as_la_alta", {Rc, Sc, Rb, Sb, Ce}, 1, 1, {{3, Ac}, {0, Cc}}, Rc},
    {"s1_companero_gana_sin_as_la_baja", {Rc, Sc, Rb, Sb, Ce}, 1, 1, {{3, Tc}, {0, Cc}}, Sc},
    {"s1_companero_gana_ultimo_la_alta", {Rc, Sc, Rb, Sb, Ce}, 1, 1,
     {{2, Cc}, {3, Tc}, {0, Sb}}, Rc},
    {"s1_companero_no_gana_la_baja", {Rc, Sc, Rb, Sb, Ce}, 1, 1, {{3, Cc}, {0, Tc}}, Sc},
    // Situation 2: can beat; the general choice sees every card of the led suit.
    {"s2_sin_companero_la_alta", {Tc, Rc, Sc, Rb, Ce}, 1, 1, {{0, Cc}}, Tc},
    {"s2_companero_no_ultimo_la_ultima_aunque_no_gane", {Tc, Rc, Sc, Rb, Ce}, 1, 1,
     {{3, Cc}, {0, Sb}}, Sc},
    {"s2_solo_dos_cartas_es_ultimo", {Tc, Rc, Sc, Rb, Ce}, 1, 2, {{3, Cc}, {0, Sb}}, Tc},
    {"s2_primera_es_as", {Ac, Rc, Sc, Rb, Ce}, 1, 1, {{3, Cc}, {0, Sb}}, Ac},
    // Only one card beats: played without asking either choice.
    {"una_sola_gana_fallando", {Ao, So, Ac, Ce, Sc}, 1, 1, {{3, Rb}, {0, Co}}, Ao},
    {"una_sola_del_palo", {Ro, Tc, Rb, Sb, Ce}, 1, 1, {{0, Ac}}, Tc},
    // Situation 3: can trump with two or more.
    {"s3_la_mas_baja_que_gana", {Ao, Ro, Co, Rb, Ce}, 1, 1, {{0, Tc}}, Co},
    {"s3_ultimo_la_alta", {To, Ro, Rb, Ce}, 2, 1, {{2, Sc}, {3, Cc}, {0, Rc}}, To},
    {"s3_ultimo_pero_as_la_baja", {Ao, Ro, Rb, Ce}, 2, 1, {{2, Sc}, {3, Cc}, {0, Rc}}, Ro},
    {"s3_sobre_triunfo", {Ao, To, So, Rb, Ce}, 1, 1, {{0, Tc}, {2, Co}}, To},
    // Situation 4: cannot follow and cannot win.
    {"s4_sin_triunfo_la_baja", {Ac, Rc, Sc, Te, Ce}, 1, 1, {{0, Tb}}, Sc},
    {"s4_companero_gana_con_as_la_alta", {Ac, Rc, Sc, Te, Ce}, 1, 1, {{3, Ab}, {0, Sb}}, Te},
    // The partner's card is of another suit than card 1: high, "as" or not.
    {"s4_companero_gana_otro_palo_la_alta", {Ac, Rc, Sc, Te, Ce}, 1, 1, {{3, Tb}, {0, Sb}}, Te},
    {"s4_contrario_gana_la_baja", {Ac, Rc, Sc, Te, Ce}, 1, 1, {{3, Sb}, {0, Tb}}, Sc},
    {"s4_iguales_la_primera", {Rc, Sc, Re, Se}, 2, 1, {{0, Tb}}, Sc},
    {"s4_todo_ases_la_primera", {Ac, Ae}, 4, 1, {{0, Tb}}, Ac},
    {"s4_triunfo_que_no_gana_la_baja", {So, Ac, Rc, Sc, Te}, 1, 1, {{3, Tb}, {0, Ao}}, Sc},
    {"s4_solo_triunfos_el_ultimo", {Co, So}, 4, 1, {{3, Tb}, {0, Ao}}, So},
    // Situation 5: the bot leads.
    {"s5_t1_un_as", {Ac, Rc, Te, Ce, Sb}, 1, 1, {}, Ac},
    {"s5_t2_sin_as_el_ultimo_tres", {To, Sc, Re, Tb}, 2, 1, {}, Tb},
    {"s5_t1_rey_caballo_el_ultimo_as", {Ro, Co, Ac, Ae, Sb}, 1, 1, {}, Ae},
    {"s5_t2_rey_caballo_el_triunfo", {Ro, Co, Ac, Ae}, 2, 1, {}, Ro},
    {"s5_t1_dos_ases_el_triunfo", {To, So, Ac, Ae, Sb}, 1, 1, {}, To},
    {"s5_t3_dos_ases_sin_triunfo_el_ultimo_as", {Ac, Ae, Rb}, 3, 1, {}, Ae},
    {"s5_t2_sin_tres_la_sota", {Ro, Rc, Cc, Se}, 2, 1, {}, Se},
    {"s5_t3_sin_tres_ni_sota_el_caballo", {Ro, Rc, Cc}, 3, 1, {}, Cc},
    {"s5_t4_dos_triunfos_sin_as_el_segundo", {To, So}, 4, 1, {}, So},
    {"s5_t4_dos_triunfos_con_as_el_as", {Ao, So}, 4, 1, {}, Ao},
    {"s5_t4_un_triunfo_el_otro", {To, Sc}, 4, 1, {}, Sc},
    {"s5_t4_sin_triunfo_el_primero", {Tc, Sb}, 4, 1, {}, Tc},
    {"ultima_carta", {Sb}, 5, 1, {{0, Ac}}, Sb},
};

class Eleccion : public ::testing::TestWithParam<CasoEleccion> {};

TEST_P(Eleccion, JuegaLaCartaQueDicenLasReglas) {
  const CasoEleccion& caso = GetParam();
  MesaPrueba mesa;
  Bot bot("Bot", "b1", "1", mesa);
  Preparar(bot, caso.mano, caso.trick, caso.contrato, caso.baza);

  bot.HandheldManoCliente();

  ASSERT_EQ(mesa.respuestas.size(), 1u);
  EXPECT_EQ(mesa.respuestas[0].canal, "carta");
  EXPECT_EQ(mesa.respuestas[0].echada.jugador, 1);
  EXPECT_EQ(Nombre(mesa.UltimaCarta()), Nombre(caso.esperada));
  EXPECT_EQ(mesa.respuestas[0].echada.valor, caso.esperada.valor);
  EXPECT_EQ(bot.miscartas.size(), caso.mano.size() - 1);
  EXPECT_FALSE(bot.miscartas.contains(caso.esperada));
  EXPECT_EQ(bot.ronda, caso.trick);
}

INSTANTIATE_TEST_SUITE_P(Casos, Eleccion, ::testing::ValuesIn(kCasos),
                         [](const auto& info) { return std::string(info.param.nombre); });

// With a book play the candidates go to the plan: of the cards that beat, the one it ranks
// first; a card that does not beat is not a candidate even when ranked higher.
struct CasoPlan {
  const char* nombre;
  std::vector<Carta> plan;
  Carta esperada;
};

void PrintTo(const CasoPlan& c, std::ostream* os) { *os << c.nombre; }

const CasoPlan kPlanes[] = {
    {"rey_antes", {Rc, Tc, Sc, Rb, Ce}, Rc},
    {"tres_antes", {Tc, Rc, Sc, Rb, Ce}, Tc},
    {"sota_primera_no_cuenta", {Sc, Rb, Ce, Rc, Tc}, Rc},
};

class PlanSiguiendo : public ::testing::TestWithParam<CasoPlan> {};

TEST_P(PlanSiguiendo, EligeEntreLasQueGanan) {
  const CasoPlan& caso = GetParam();
  MesaPrueba mesa;
  Bot bot("Bot", "b1", "1", mesa);
  Preparar(bot, {Tc, Rc, Sc, Rb, Ce}, 1, 1, {{0, Cc}});
  bot.JL_NJugada = 12;
  for (const Carta& c : caso.plan) bot.JL_CartasJugada.push_back(c);

  bot.HandheldManoCliente();

  EXPECT_EQ(Nombre(mesa.UltimaCarta()), Nombre(caso.esperada));
  EXPECT_EQ(bot.JL_CartasJugada.size(), 4u);
  EXPECT_FALSE(bot.JL_CartasJugada.contains(caso.esperada));
}

INSTANTIATE_TEST_SUITE_P(Casos, PlanSiguiendo, ::testing::ValuesIn(kPlanes),
                         [](const auto& info) { return std::string(info.param.nombre); });

TEST(Plan, LaUnicaQueGanaNoConsultaElPlan) {
  MesaPrueba mesa;
  Bot bot("Bot", "b1", "1", mesa);
  Preparar(bot, {Ao, So, Ac, Ce, Sc}, 1, 1, {{3, Rb}, {0, Co}});
  bot.JL_NJugada = 9;
  for (const Carta& c : {So, Ac, Ce, Sc, Ao}) bot.JL_CartasJugada.push_back(c);
  bot.HandheldManoCliente();
  EXPECT_EQ(mesa.UltimaCarta(), Ao);
  EXPECT_EQ(Nombres(bot.JL_CartasJugada), Nombres(std::vector<Carta>{So, Ac, Ce, Sc}));
}

// One trick of the table as the bot sees it: others' cards, its own turn, the collection.
struct Mesa1 {
  MesaPrueba mesa;
  Bot bot{"Bot", "b1", "1", mesa};

  Carta Turno(std::vector<Reglas::Jugada> antes) {
    for (const auto& j : antes) Jugada(bot, j.jugador, j.carta);
    const std::size_t n = mesa.respuestas.size();
    bot.HandheldManoCliente();
    // A song, if any, comes first, and the host withdraws the right to sing.
    if (mesa.respuestas.size() == n + 2) {
      EXPECT_EQ(mesa.respuestas[n].canal, "cante");
      bot.CanteOtros();
    } else {
      EXPECT_EQ(mesa.respuestas.size(), n + 1);
    }
    EXPECT_EQ(mesa.respuestas.back().canal, "carta");
    const Carta c = mesa.UltimaCarta();
    Jugada(bot, 1, c);  // the host tells every card, the bot's own included
    return c;
  }
  void Recoger(int ganador) { bot.RecogerMano(ganador); }
};

// Book play 5 with the face-up "tres": the first lead is the lead card, then the plan.
TEST(Arrastre, LibroCincoSaleAsLuegoReyLuegoCaballo) {
  Mesa1 m;
  Repartir(m.bot, {Ao, Ro, Co, So, Tc}, To, 1);
  ASSERT_EQ(m.bot.JL_NJugada, 5);
  ASSERT_EQ(m.bot.JL_CartaArrastre, Ao);

  EXPECT_EQ(m.Turno({}), Ao);
  EXPECT_FALSE(m.bot.JL_CartaArrastre);
  m.Recoger(1);
  EXPECT_EQ(m.Turno({}), Ro);
  m.Recoger(1);
  EXPECT_EQ(m.Turno({}), Co);
}

// Book play 7 under O has two lead cards. Leading with the first clears it and the second
// never takes its place; playing the first while following promotes the second.
TEST(Arrastre, LibroSieteSegundoArrastreSoloTrasSeguirConElPrimero) {
  Mesa1 lidera;
  Repartir(lidera.bot, {Ao, To, So, Ac, Ae}, Ro, 0);
  ASSERT_EQ(lidera.bot.JL_NJugada, 7);
  ASSERT_EQ(lidera.bot.JL_CartaArrastre, Ao);
  ASSERT_EQ(lidera.bot.JL_CartaArrastre2, To);
  EXPECT_EQ(lidera.Turno({}), Ao);
  EXPECT_FALSE(lidera.bot.JL_CartaArrastre);
  EXPECT_EQ(lidera.bot.JL_CartaArrastre2, To);
  lidera.Recoger(1);
  EXPECT_EQ(lidera.Turno({}), So);  // plan 3 1 2 4 5: card 3 first

  Mesa1 sigue;
  Repartir(sigue.bot, {Ao, To, So, Ac, Ae}, Ro, 0);
  // "caballo" of oros led: the "as" and the "tres" beat, the plan's card 3 (the "sota") does
  // not, so the plan gives its card 1, the first lead card.
  EXPECT_EQ(sigue.Turno({{0, Co}}), Ao);
  EXPECT_EQ(sigue.bot.JL_CartaArrastre, To);
  EXPECT_EQ(sigue.bot.JL_CartaArrastre2, To);  // copied, not moved
  sigue.Recoger(1);
  EXPECT_EQ(sigue.Turno({}), To);
  EXPECT_FALSE(sigue.bot.JL_CartaArrastre);
  EXPECT_FALSE(sigue.bot.JL_CartaArrastre2);
}

// Leading with nothing but trumps and no book play: no rule names a card. The bot says so in
// the log and leads its last card (its lowest trump) so the table goes on.
TEST(SinCarta, SoloTriunfosAlSalirEnLaTerceraBaza) {
  tapete::platform::LogCapture log;
  Mesa1 m;
  Repartir(m.bot, {Ro, Co, So, Tc, Se}, Ao, 0);
  ASSERT_EQ(m.bot.JL_NJugada, 0);
  EXPECT_EQ(m.Turno({{0, Ac}}), Tc);
  m.Recoger(0);
  EXPECT_EQ(m.Turno({{0, Ae}}), Se);
  m.Recoger(0);
  EXPECT_FALSE(m.bot.sincarta());
  EXPECT_FALSE(log.contains("Error, no hay carta elegida"));

  EXPECT_EQ(m.Turno({}), So);
  EXPECT_EQ(log.lines(), std::vector<std::string>{"Error, no hay carta elegida"});
  EXPECT_TRUE(m.bot.sincarta());
  EXPECT_EQ(Nombres(m.bot.miscartas), Nombres(std::vector<Carta>{Ro, Co}));

  // A new deal forgets it.
  Repartir(m.bot, {Ro, Co, So, Tc, Se}, Ao, 0);
  EXPECT_FALSE(m.bot.sincarta());
}

TEST(Baza, RecogerManoVaciaLaBaza) {
  Mesa1 m;
  Repartir(m.bot, {Ac, Rc, Te, Ce, Sb}, Ao, 0);
  Jugada(m.bot, 0, Tb);
  ASSERT_EQ(m.bot.cartasmano.size(), 1u);
  m.Recoger(0);
  EXPECT_TRUE(m.bot.cartasmano.empty());
  EXPECT_EQ(m.Turno({}), Ac);  // leads, as with an empty trick
}

TEST(Baza, UnRegistroQueNoEsCartaSeAnotaYSeIgnora) {
  tapete::platform::LogCapture log;
  MesaPrueba mesa;
  Bot bot("Bot", "b1", "1", mesa);
  Repartir(bot, {Ac, Rc, Te, Ce, Sb}, Ao, 0);
  bot.CartaMandadaCliente(CartaEchada("", "copas", "Cantar", 20, 0));
  bot.CartaMandadaCliente(CartaEchada("", "picas", "as", 11, 0));
  EXPECT_TRUE(bot.cartasmano.empty());
  EXPECT_EQ(log.lines().size(), 2u);
}

}  // namespace
}  // namespace prueba

// Songs: the right to sing, which song, and the record handed to the host.
#include <gtest/gtest.h>

#include "MesaPrueba.h"

namespace prueba {
namespace {

const Carta Ao(oros, as), Ro(oros, rey), Co(oros, caballo);
const Carta Ac(copas, as), Rc(copas, rey), Cc(copas, caballo);
const Carta Ae(espadas, as), Te(espadas, tres), Se(espadas, sota);
const Carta Ab(bastos, as), Rb(bastos, rey), Cb(bastos, caballo), Sb(bastos, sota);

// A host that, like the real one, takes the right to sing away from the bot when it sings.
struct MesaCante {
  MesaPrueba mesa;
  Bot bot;
  explicit MesaCante(const char* asiento = "1") : bot("Bot", "b1", asiento, mesa) {}

  // The bot's turn after the cards in `antes`; returns the song it sang, if any.
  std::optional<CartaEchada> Turno(std::vector<Reglas::Jugada> antes) {
    for (const auto& j : antes) Jugada(bot, j.jugador, j.carta);
    const std::size_t n = mesa.respuestas.size();
    bot.HandheldManoCliente();
    EXPECT_EQ(mesa.respuestas.back().canal, "carta");
    Jugada(bot, bot.Asiento(), mesa.UltimaCarta());
    if (mesa.respuestas.size() == n + 1) return std::nullopt;
    EXPECT_EQ(mesa.respuestas.size(), n + 2);  // at most one song, before the card
    EXPECT_EQ(mesa.respuestas[n].canal, "cante");
    bot.CanteOtros();
    return mesa.respuestas[n].echada;
  }
};

std::string Cante(const std::optional<CartaEchada>& c) {
  if (!c) return "-";
  return c->palo + " " + c->figura + " " + std::to_string(c->valor) + " " +
         std::to_string(c->jugador) + (c->id.empty() ? "" : " id");
}

// Rey and caballo of oros (trumps) and of copas. Trick 1 takes the "sota" of bastos; in trick
// 2 it trumps with the caballo of oros, after singing.
class CantaPorContrato : public ::testing::TestWithParam<int> {};

TEST_P(CantaPorContrato, Las40YLuegoLas20SoloEnPasoYSolo) {
  const int contrato = GetParam();
  MesaCante m;
  Repartir(m.bot, {Ro, Co, Rc, Cc, Sb}, Ao, 0);
  ASSERT_EQ(m.bot.JL_NJugada, 0);
  m.bot.RecibirApuesta(contrato);
  const bool canta = contrato <= 2;

  EXPECT_EQ(Cante(m.Turno({{0, Ab}})), "-");  // nobody holds the right in trick 1
  m.bot.RecogerMano(3);
  EXPECT_EQ(Cante(m.Turno({{0, Ae}})), canta ? "oros Cantar 40 1" : "-");
  EXPECT_EQ(m.mesa.UltimaCarta(), Co);  // it may play a card it has just sung
  m.bot.RecogerMano(1);
  EXPECT_EQ(Cante(m.Turno({{0, Te}})), canta ? "copas Cantar 20 1" : "-");
}

INSTANTIATE_TEST_SUITE_P(Contratos, CantaPorContrato, ::testing::Values(1, 2, 4, 5),
                         [](const auto& info) { return "contrato_" + std::to_string(info.param); });

struct CasoDerecho {
  const char* nombre;
  const char* asiento;
  std::vector<int> ganadores;  // tricks collected, in order, before its turn
  bool otroCanta;              // somebody else sings after the last collection
  const char* cante;
};

void PrintTo(const CasoDerecho& c, std::ostream* os) { *os << c.nombre; }

const CasoDerecho kDerechos[] = {
    {"sin_baza_ganada_no_canta", "1", {}, false, "-"},
    {"baza_del_companero", "1", {3}, false, "copas Cantar 20 1"},
    {"baza_propia", "1", {1}, false, "copas Cantar 20 1"},
    {"baza_contraria_no_da_derecho", "1", {0}, false, "-"},
    {"sigue_tras_baza_contraria", "1", {3, 0}, false, "copas Cantar 20 1"},
    {"otro_canto_lo_quita", "1", {3}, true, "-"},
    {"otro_canto_y_baza_contraria", "1", {3, 0}, true, "-"},
    {"vuelve_con_otra_baza", "1", {3, 0}, false, "copas Cantar 20 1"},
    // The partner bot shares the right with the local player.
    {"asiento_2_baza_del_jugador", "2", {0}, false, "copas Cantar 20 2"},
    {"asiento_2_canta_el_jugador_antes", "2", {0}, true, "-"},
};

class Derecho : public ::testing::TestWithParam<CasoDerecho> {};

TEST_P(Derecho, DeCantar) {
  const CasoDerecho& caso = GetParam();
  MesaCante m(caso.asiento);
  // Pairs of copas and bastos, neither trump.
  Preparar(m.bot, {Ao, Rc, Cc, Rb, Cb}, 2, 1, {});
  for (int g : caso.ganadores) m.bot.RecogerMano(g);
  if (caso.otroCanta) m.bot.CanteOtros();
  EXPECT_EQ(Cante(m.Turno({})), caso.cante);
}

INSTANTIATE_TEST_SUITE_P(Casos, Derecho, ::testing::ValuesIn(kDerechos),
                         [](const auto& info) { return std::string(info.param.nombre); });

TEST(Cante, CopasAntesQueBastosYNuncaDosVeces) {
  MesaCante m;
  Preparar(m.bot, {Ao, Rc, Cc, Rb, Cb}, 1, 1, {});
  m.bot.RecogerMano(1);
  EXPECT_EQ(Cante(m.Turno({{0, Se}})), "copas Cantar 20 1");
  EXPECT_EQ(m.mesa.UltimaCarta(), Ao);  // its only trump beats
  m.bot.RecogerMano(1);
  EXPECT_EQ(Cante(m.Turno({{0, Te}})), "bastos Cantar 20 1");
  m.bot.RecogerMano(1);
  // The bastos pair is still held but already sung: nothing more to sing.
  ASSERT_TRUE(m.bot.ComprobarCante(bastos));
  EXPECT_EQ(Cante(m.Turno({{0, Ae}})), "-");
}

TEST(Cante, UnaNuevaManoDevuelveLosPalosYQuitaElDerecho) {
  MesaCante m;
  Preparar(m.bot, {Ao, Rc, Cc, Rb, Cb}, 1, 1, {});
  m.bot.RecogerMano(1);
  ASSERT_EQ(Cante(m.Turno({})), "copas Cantar 20 1");
  m.bot.RecogerMano(1);  // the right again, then a new game

  Repartir(m.bot, {Rc, Cc, Ac, Sb, Se}, Ao, 0);
  EXPECT_FALSE(m.bot.puedocantar);
  EXPECT_EQ(Cante(m.Turno({{0, Ab}})), "-");
  m.bot.RecogerMano(3);
  EXPECT_EQ(Cante(m.Turno({{0, Te}})), "copas Cantar 20 1");  // copas may be sung again
}

}  // namespace
}  // namespace prueba

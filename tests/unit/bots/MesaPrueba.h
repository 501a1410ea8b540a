#pragma once
// A host that only records what a bot answers, and helpers to deal it a hand.

#include <algorithm>
#include <array>
#include <initializer_list>
#include <string>
#include <vector>

#include "GameBots/Bot.h"
#include "Reglas/Carta.h"

namespace prueba {

using namespace Reglas;
using enum Reglas::Palo;
using enum Reglas::Figura;
using tapete::Bot;
using tapete::CartaBaraja;
using tapete::CartaEchada;

struct Respuesta {
  std::string canal;  // "carta" or "cante"
  CartaEchada echada;
};

class MesaPrueba : public tapete::AnfitrionBots {
 public:
  void FIFOCartaMandadaCliente(const CartaEchada& c) override { respuestas.push_back({"carta", c}); }
  void CantarBots(const CartaEchada& c) override { respuestas.push_back({"cante", c}); }

  std::vector<Respuesta> respuestas;

  // The card of the last answer, which must be a card.
  Carta UltimaCarta() const {
    const auto c = tapete::CartaDeEchada(respuestas.back().echada);
    return c ? *c : Carta();
  }
};

inline std::string Nombre(Carta c) {
  return std::string(NombreFigura(c.figura)) + " " + std::string(NombrePalo(c.palo));
}

inline std::vector<std::string> Nombres(std::span<const Carta> cartas) {
  std::vector<std::string> v;
  for (const Carta& c : cartas) v.push_back(Nombre(c));
  return v;
}

// Deals `mias` (in deal order) to `bot` with `pinta` face up.
inline void Repartir(Bot& bot, std::array<Carta, 5> mias, Carta pinta, int mano, int puntos = 0) {
  bot.DatosPartida(mias, pinta, mano, puntos);
}

// Tells the bot a card played at the table.
inline void Jugada(Bot& bot, int jugador, Carta c) {
  bot.CartaMandadaCliente(tapete::EchadaDeCarta(c, jugador));
}

// Trump "oros". A bot in the middle of a game: `mano` in hand order, `trick` its trick
// number, the cards played so far in the trick, no book play unless the test sets one.
inline void Preparar(Bot& bot, std::vector<Carta> mano, int trick, int contrato,
                     std::vector<Reglas::Jugada> baza) {
  // Any trump it does not hold is the face-up card.
  Carta pinta(oros, sota);
  for (Figura f : kFigurasBaraja)
    if (std::find(mano.begin(), mano.end(), Carta(oros, f)) == mano.end()) pinta = Carta(oros, f);
  bot.pinta = pinta;
  bot.miscartas.clear();
  for (const Carta& c : mano) bot.miscartas.push_back(c);
  bot.ronda = trick - 1;
  bot.apuestaencurso = contrato;
  bot.JL_NJugada = 0;
  bot.JL_CartasJugada.clear();
  bot.JL_CartaArrastre.reset();
  bot.JL_CartaArrastre2.reset();
  bot.cartasmano.clear();
  for (const auto& j : baza) Jugada(bot, j.jugador, j.carta);
}

}  // namespace prueba

#pragma once
// The card records that pass between a table host and its computer players.

#include <cstdint>
#include <optional>
#include <string>

#include "Reglas/Carta.h"

namespace tapete {

// A card of the deck: suit, figure and value (`valor`), the value following from the figure.
// It is the rules' own card value, so the host's deck is a Reglas::Baraja and every rule
// (deal, trick winner, songs) runs on it without conversion. Suit and figure names come
// from Reglas::NombrePalo / Reglas::NombreFigura.
using CartaBaraja = Reglas::Carta;

// A played card, or a song announced by a computer player (`figura` "Cantar", `palo` the
// sung suit, `valor` 20 or 40). `jugador` is the seat. `id` is the table key online and
// empty offline. The same record travels on the wire, hence the names as text.
struct CartaEchada {
  std::string id;
  std::string palo;
  std::string figura;
  std::int32_t valor = 0;
  std::int32_t jugador = 0;

  CartaEchada() = default;
  CartaEchada(std::string id, std::string palo, std::string figura, std::int32_t valor,
              std::int32_t jugador)
      : id(std::move(id)), palo(std::move(palo)), figura(std::move(figura)), valor(valor),
        jugador(jugador) {}
};

// The record of a card played from seat `jugador`.
CartaEchada EchadaDeCarta(CartaBaraja carta, int jugador);
// The song record: `palo` sung for `valor` (20 or 40) by seat `jugador`.
CartaEchada EchadaDeCante(Reglas::Palo palo, int valor, int jugador);
// The card a record names; nullopt for a song or anything that is not a real card.
std::optional<CartaBaraja> CartaDeEchada(const CartaEchada& e);

}  // namespace tapete

#pragma once
// The card records that pass between a table host and its computer players.

#include <cstdint>
#include <optional>
#include <string>

#include "GameOnLine/Registros.h"
#include "Reglas/Carta.h"

namespace tapete {

// A card of the deck: suit, figure and value (`valor`), the value following from the figure.
// It is the rules' own card value, so the host's deck is a Reglas::Baraja and every rule
// (deal, trick winner, songs) runs on it without conversion. Suit and figure names come
// from Reglas::NombrePalo / Reglas::NombreFigura.
using CartaBaraja = Reglas::Carta;

// A played card, or a song announced by a computer player (`figura` "Cantar", `palo` the
// sung suit, `valor` 20 or 40); `jugador` is the seat, `id` the table key online and empty
// offline. It is the protocol's own record, so hosts queue and send it unchanged.
using CartaEchada = GameOnLine::CartaEchada;

// The record of a card played from seat `jugador`.
CartaEchada EchadaDeCarta(CartaBaraja carta, int jugador);
// The song record: `palo` sung for `valor` (20 or 40) by seat `jugador`.
CartaEchada EchadaDeCante(Reglas::Palo palo, int valor, int jugador);
// The card a record names; nullopt for a song or anything that is not a real card.
std::optional<CartaBaraja> CartaDeEchada(const CartaEchada& e);

}  // namespace tapete

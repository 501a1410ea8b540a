#pragma once
// What one seat knows of a game, folded from the events it may see (Juego::VisiblePara):
// its own cards, the public bids, cards, songs and tricks, and what they tell about the hands
// it cannot see.

#include <array>
#include <cstdint>
#include <span>

#include "Juego/EstadoJuego.h"
#include "Juego/VistaAsiento.h"
#include "Reglas/Carta.h"
#include "Reglas/Mascara.h"

namespace Experto {

using Reglas::Mascara;

// How a seat decides, as far as this player knows: it shapes what its choices tell.
enum class Perfil : std::uint8_t {
  desconocido,  // a person, or nobody knows: only the table's rules bind it
  libro,        // the book: its bid follows from its hand, it sings whenever it may
  experto,      // this player's own kind: it sings whenever it may
};
using Perfiles = std::array<Perfil, 4>;

// A computer player of this seat keeps the right to sing until somebody sings.
constexpr bool EsComputadora(Perfil p) { return p != Perfil::desconocido; }

// At its turn, `asiento` did not sing although it held the right: it held no pair of the
// suits in `palos` (bits by suit index) among its cards at that moment, which are its cards
// now plus those it played after `jugadasAntes`.
struct SinCante {
  std::int8_t asiento = 0;
  std::uint8_t palos = 0;
  Mascara jugadasAntes = 0;
};

// The table's facts come from the shared seat view (Juego::VistaAsiento); this adds what an
// expert reads into them.
struct Vista {
  Juego::VistaAsiento publica;  // hand, trump, bids, contract, trick, turn, tricks, counts
  int yo = 0;
  Perfiles perfiles{};

  Mascara mias = 0;        // this seat's cards now (publica's, as bits)
  Mascara repartidas = 0;  // this seat's five cards as dealt
  Mascara jugadas = 0;     // every card played so far
  std::array<Mascara, 4> jugadasPor{};

  std::array<int, 2> puntos{};  // so far, songs and the monte included
  std::uint8_t cantados = 0;    // suits sung, bits by suit index
  // Seats holding the right to sing, bits by seat: a computer player keeps it until a song,
  // a person only while its side won the last trick.
  std::uint8_t derecho = 0;

  // What the public events tell about the other hands.
  std::array<Mascara, 4> prohibidas{};  // cards the seat cannot be holding
  std::array<Mascara, 4> obligadas{};   // cards it must be holding
  std::array<SinCante, 20> sinCante{};
  int nsinCante = 0;

  int eventos = 0;  // events this seat has seen: the index of the next decision

  int Quedan(int asiento) const { return publica.CartasEnMano(asiento); }
  // Cards nobody has shown: the hands this seat cannot see.
  Mascara Ocultas() const { return Reglas::kTodas & ~mias & ~jugadas; }
  // Who led the trick in play (the seat to play while it is empty).
  int Lider() const { return publica.Baza().empty() ? publica.Turno() : publica.Baza().front().jugador; }
};

// Folds the game so far as `yo` sees it; events `yo` may not see are skipped.
Vista Plegar(std::span<const Juego::Evento> eventos, int yo, int njuegosganar, const Perfiles& perfiles);

}  // namespace Experto

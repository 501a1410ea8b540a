#pragma once
// What one seat knows of a game, folded from the events it may see (Juego::VisiblePara):
// its own cards, the public bids, cards, songs and tricks, and what they tell about the hands
// it cannot see.

#include <array>
#include <cstdint>
#include <span>

#include "Juego/EstadoJuego.h"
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

struct Vista {
  int yo = 0;
  int mano = 0;
  int njuegosganar = 11;
  Reglas::Carta pinta;
  Reglas::Palo triunfo = Reglas::Palo::oros;
  std::array<int, 2> juegos{};  // before this game, Rojo and Azul
  Perfiles perfiles{};

  Mascara mias = 0;       // this seat's cards now
  Mascara repartidas = 0; // this seat's five cards as dealt
  Mascara jugadas = 0;    // every card played so far
  std::array<Mascara, 4> jugadasPor{};

  std::array<std::int8_t, 4> apuestas{-1, -1, -1, -1};  // -1: has not spoken
  bool pujando = true;
  int contrato = 1;
  int declarante = -1;

  // The trick in play.
  std::array<std::uint8_t, 4> baza{};
  int nbaza = 0;
  int turno = 0;  // whose card is due (the leader while the trick is empty)
  int lider = 0;  // who led the trick in play
  int ronda = 0;
  std::array<int, 4> bazas{};
  std::array<int, 2> puntos{};  // so far, songs and the monte included
  std::uint8_t cantados = 0;    // suits sung, bits by suit index
  std::uint8_t derecho = 0;     // seats holding the right to sing, bits by seat

  // What the public events tell about the other hands.
  std::array<Mascara, 4> prohibidas{};  // cards the seat cannot be holding
  std::array<Mascara, 4> obligadas{};   // cards it must be holding
  std::array<SinCante, 20> sinCante{};
  int nsinCante = 0;

  int eventos = 0;  // events this seat has seen: the index of the next decision

  // Cards each seat holds now.
  int Quedan(int asiento) const;
  // Cards nobody has shown: the hands this seat cannot see.
  Mascara Ocultas() const { return Reglas::kTodas & ~mias & ~jugadas; }
  bool SeQuedaFuera(int asiento) const {
    return !pujando && Reglas::SeQuedaFuera(asiento, contrato, declarante);
  }
};

// Folds the game so far as `yo` sees it; events `yo` may not see are skipped.
Vista Plegar(std::span<const Juego::Evento> eventos, int yo, int njuegosganar, const Perfiles& perfiles);

}  // namespace Experto

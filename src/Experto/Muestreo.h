#pragma once
// Deals of the hands a seat cannot see, consistent with everything public: by rejection,
// relaxing the softer facts when they leave too few deals.

#include <array>
#include <cstdint>
#include <functional>
#include <span>

#include "Experto/Vista.h"
#include "Reglas/Azar.h"
#include "Reglas/Carta.h"

namespace Experto {

// The book's bid for a dealt hand (five cards), within the games its side still needs.
// Given from outside, so this library needs no computer player of its own.
using ApuestaLibro = std::function<int(std::span<const Reglas::Carta, 5> cartas, Reglas::Carta pinta,
                                       int asiento, int mano, int juegosEquipo, int njuegosganar)>;

// What a deal is checked against, from the firmest to the softest.
enum class Nivel : std::uint8_t {
  todo,         // the book's bids too
  sinApuestas,  // the cards and songs
  sinCantes,    // the cards played and the cards that must be held
  soloCuentas,  // only how many cards each seat holds
};

class Muestreador {
 public:
  Muestreador(const Vista& v, const ApuestaLibro* libro);

  // Every seat's hand now, the view's own included. Falls back a level when a level gives
  // no deal within its tries; false only when not even the counts can be met.
  bool Muestra(Reglas::AzarSemilla& azar, std::array<Mascara, 4>& manos);
  // The deal holds at `nivel`.
  bool Coherente(const std::array<Mascara, 4>& manos, Nivel nivel) const;
  Nivel nivel() const { return nivel_; }
  long intentos() const { return intentos_; }

  // The book's bid of seat s for the five cards it was dealt.
  int ApuestaDe(int s, Mascara dealt) const;

 private:
  bool Repartir(Reglas::AzarSemilla& azar, std::array<Mascara, 4>& manos, Nivel nivel) const;

  const Vista& v_;
  const ApuestaLibro* libro_;
  Nivel nivel_ = Nivel::todo;
  long intentos_ = 0;
};

}  // namespace Experto

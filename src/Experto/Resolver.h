#pragma once
// Exact play of a deal with every hand open: alpha-beta over the rest of the game.
// Pass and "Solo" are played on the point margin (Rojo minus Azul), "Varnela" and "Quintola"
// on the declarer's tricks. Songs are sung whenever a seat with the right holds a pair.

#include <array>
#include <cstdint>
#include <vector>

#include "Reglas/Carta.h"
#include "Reglas/Mascara.h"

namespace Experto {

using Reglas::Mascara;

// A position: copied whole for every card tried (32 bytes).
struct Posicion {
  std::array<Mascara, 4> manos{};       // the sitting-out partner's is empty
  std::array<std::uint8_t, 3> baza{};  // card numbers in play order
  std::uint8_t nbaza = 0;
  std::uint8_t turno = 0;
  std::uint8_t lider = 0;               // who led the trick in play
  std::uint8_t ronda = 0;               // tricks completed
  std::uint8_t derecho = 0;             // seats with the right to sing, bits by seat
  std::uint8_t cantados = 0;            // suits sung, bits by suit index
  std::uint8_t pad[7]{};
};
static_assert(sizeof(Posicion) == 32);

// What does not change within a game.
struct Reglamento {
  Reglas::Palo triunfo = Reglas::Palo::oros;
  int contrato = 1;
  int declarante = 0;
  std::uint8_t computadoras = 0xF;  // seats that keep the right to sing until a song
};

class Resolver {
 public:
  Resolver();

  // Starts a new set of deals of one game; forgets every stored position.
  void Empezar(const Reglamento& r);

  // The value of the rest of the game from `p`: Rojo's point margin still to come (pass and
  // "Solo"), or the declarer's tricks still to come ("Varnela", "Quintola").
  int Valor(const Posicion& p);
  // The same after the seat to play plays card `carta`, with any song it sings first.
  int ValorTras(const Posicion& p, int carta);

  // The seat to play would sing before its card: the suit's bit, or 0.
  int Cante(const Posicion& p) const;
  // Applies the song of the seat to play (if any); returns Rojo's margin it adds.
  int Cantar(Posicion& p) const;
  // Cards the seat to play may play.
  Mascara Legales(const Posicion& p) const;
  // Plays card `carta` for the seat to play: returns the value the trick adds when it
  // completes (as Valor counts), 0 otherwise.
  int Jugar(Posicion& p, int carta) const;

  bool EnPuntos() const { return puntos_; }
  long nodos() const { return nodos_; }

 private:
  struct Entrada {
    std::array<Mascara, 4> manos{};
    std::uint8_t turno = 0xFF;
    std::uint8_t derecho = 0;
    std::uint8_t cantados = 0;
    std::uint8_t tipo = 0;  // 0 exact, 1 lower bound, 2 upper bound
    std::int16_t valor = 0;
    std::uint16_t edad = 0;
  };

  int Buscar(Posicion& p, int alfa, int beta);
  bool Maximiza(int asiento) const;
  std::size_t Indice(const Posicion& p) const;

  Reglamento r_;
  bool puntos_ = true;
  int cartasPorBaza_ = 4;
  std::vector<Entrada> tabla_;
  std::uint16_t edad_ = 0;
  long nodos_ = 0;
};

}  // namespace Experto

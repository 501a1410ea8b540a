/*
 * Draws random full deals that agree with what a seat knows. Repartir builds a deal that already
 * respects the cards each seat must or cannot hold, and Coherente then rejects those that clash
 * with songs left unsung or with the book's bids. Muestra repeats the two and loosens nivel_ when
 * a level keeps failing.
 */
#include "Experto/Muestreo.h"

#include <bit>

#include "Reglas/Mesa.h"

namespace Experto {

using namespace Reglas;

namespace {
constexpr int kIntentosPorNivel = 400;  // failed deals in a row before a level is given up
constexpr Mascara kPar = 0b11000;

// Scales a 64-bit draw to 0..n-1 by keeping the high half of the product: a draw of 2^63 with n =
// 5 gives 2.
int Entre(AzarSemilla& azar, int n) {
  return static_cast<int>((static_cast<unsigned __int128>(azar.Siguiente()) * static_cast<unsigned>(n)) >> 64);
}
}  // namespace

Muestreador::Muestreador(const Vista& v, const ApuestaLibro* libro) : v_(v), libro_(libro) {}

// Calls the book unchecked, so libro_ must point to a callable one. The mask should hold the five
// cards as dealt, including those already played.
int Muestreador::ApuestaDe(int s, Mascara dealt) const {
  std::array<Carta, 5> cartas{};
  int i = 0;
  for (Mascara m = dealt; m && i < 5; m &= m - 1) cartas[i++] = CartaDeNumero(std::countr_zero(m));
  const Juego::VistaAsiento& p = v_.publica;
  return (*libro_)(cartas, p.CartaTriunfo(), s, p.Mano(), p.JuegosAntes()[IndiceEquipo(EquipoDe(s))], p.JuegosGanar());
}

bool Muestreador::Coherente(const std::array<Mascara, 4>& manos, Nivel nivel) const {
  if (nivel <= Nivel::sinApuestas) {
    for (int k = 0; k < v_.nsinCante; ++k) {
      const SinCante& c = v_.sinCante[k];
      // The hand at that moment: what the seat holds now plus what it has played since. A pair in
      // a suit still unsung would have been sung then, so such a deal is rejected.
      const Mascara entonces = manos[c.asiento] | (v_.jugadasPor[c.asiento] & ~c.jugadasAntes);
      for (int p = 0; p < 4; ++p)
        if ((c.palos >> p & 1) && ((entonces >> (5 * p)) & kPar) == kPar) return false;
    }
  }
  if (nivel == Nivel::todo && libro_ && *libro_) {
    for (int s = 0; s < 4; ++s) {
      const int apuesta = v_.publica.ApuestaDe(s);
      if (s == v_.yo || v_.perfiles[s] != Perfil::libro || apuesta < 1) continue;
      if (ApuestaDe(s, manos[s] | v_.jugadasPor[s]) != apuesta) return false;
    }
  }
  return true;
}

bool Muestreador::Repartir(AzarSemilla& azar, std::array<Mascara, 4>& manos, Nivel nivel) const {
  const bool conProhibidas = nivel <= Nivel::sinCantes;
  std::array<int, 4> faltan{};
  Mascara libres = v_.Ocultas();
  for (int s = 0; s < 4; ++s) {
    manos[s] = 0;
    if (s == v_.yo) continue;
    faltan[s] = v_.Quedan(s);
    if (conProhibidas) {
      const Mascara o = v_.obligadas[s] & libres;
      // Nothing random has happened yet, so a clash here fails every try at this level until
      // Muestra moves to the next.
      if (std::popcount(o) > faltan[s] || (o & v_.prohibidas[s])) return false;
      manos[s] = o;
      faltan[s] -= std::popcount(o);
      libres &= ~o;
    }
  }
  manos[v_.yo] = v_.mias;

  // The most bound cards first, so a card few seats may hold finds one with room.
  std::array<std::uint8_t, 20> cartas;
  std::array<std::uint8_t, 20> sitios;
  int n = 0;
  for (Mascara m = libres; m; m &= m - 1) {
    const int c = std::countr_zero(m);
    int k = 0;
    for (int s = 0; s < 4; ++s)
      if (faltan[s] && !(conProhibidas && (v_.prohibidas[s] >> c & 1))) ++k;
    // Keeps for each card how many seats could take it, counted once before the free cards are
    // dealt.
    int i = n++;
    cartas[i] = static_cast<std::uint8_t>(c);
    sitios[i] = static_cast<std::uint8_t>(k);
  }
  // A random order, then a stable pass by how bound each card is.
  for (int i = n - 1; i > 0; --i) {
    const int j = Entre(azar, i + 1);
    std::swap(cartas[i], cartas[j]);
    std::swap(sitios[i], sitios[j]);
  }
  // The strict comparison keeps equally bound cards in their shuffled order: counts 3, 1, 3, 1
  // become 1, 1, 3, 3.
  for (int i = 1; i < n; ++i)
    for (int j = i; j > 0 && sitios[j - 1] > sitios[j]; --j) {
      std::swap(cartas[j], cartas[j - 1]);
      std::swap(sitios[j], sitios[j - 1]);
    }
  for (int i = 0; i < n; ++i) {
    const int c = cartas[i];
    // A seat with room, drawn by its room: unbound, this deals every split alike.
    int total = 0;
    std::array<int, 4> peso{};
    for (int s = 0; s < 4; ++s) {
      if (!faltan[s] || (conProhibidas && (v_.prohibidas[s] >> c & 1))) continue;
      peso[s] = faltan[s];
      total += peso[s];
    }
    if (total == 0) return false;
    // With room 3, 0, 2, 1 the total is 6: r of 0 to 2 picks seat 0, 3 or 4 seat 2, and 5 seat 3.
    // A full seat has weight 0 and is stepped over.
    int r = Entre(azar, total);
    int s = 0;
    while (r >= peso[s]) r -= peso[s++];
    manos[s] |= 1u << c;
    --faltan[s];
  }
  return true;
}

// A lowered level stays lowered for later calls. From the strictest level, 4 times 400 tries fail
// before it answers false, and manos then holds no usable deal.
bool Muestreador::Muestra(AzarSemilla& azar, std::array<Mascara, 4>& manos) {
  while (true) {
    for (int k = 0; k < kIntentosPorNivel; ++k) {
      ++intentos_;
      if (Repartir(azar, manos, nivel_) && Coherente(manos, nivel_)) return true;
    }
    if (nivel_ == Nivel::soloCuentas) return false;
    nivel_ = static_cast<Nivel>(static_cast<int>(nivel_) + 1);
  }
}

}  // namespace Experto

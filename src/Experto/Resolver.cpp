/*
 * Finds the exact value of a position by minimax with alpha-beta cuts. Buscar tries each legal
 * card through Jugar, which moves the position on and returns what a finished trick adds, and
 * calls itself on the result. Values keep one sign throughout, Rojo's margin or the declarer's
 * tricks, and Maximiza tells which seats want them high. Positions at the start of a trick are
 * stored in a table that lasts until the next Empezar, which must run before any search.
 */
#include "Experto/Resolver.h"

#include <algorithm>
#include <bit>

#include "Reglas/Apuesta.h"
#include "Reglas/Baza.h"
#include "Reglas/Cante.h"
#include "Reglas/Mesa.h"
#include "Reglas/Resultado.h"

namespace Experto {

using namespace Reglas;

namespace {
// Beyond any real value, so the first card tried always replaces it.
constexpr int kInfinito = 1 << 14;
constexpr std::size_t kBitsTabla = 15;
constexpr Mascara kPar = 0b11000;  // caballo and rey of the suit at bit 0
}  // namespace

Resolver::Resolver() : tabla_(std::size_t{1} << kBitsTabla) {}

void Resolver::Empezar(const Reglamento& r) {
  r_ = r;
  puntos_ = r.contrato < kVarnela;
  cartasPorBaza_ = CartasPorBaza(r.contrato);
  // Raising the age makes all stored entries stale without touching them. When the 16-bit counter
  // wraps to 0 the table is really cleared, since old ages would match again, and 0 is skipped
  // because it marks unused entries.
  if (++edad_ == 0) {
    std::fill(tabla_.begin(), tabla_.end(), Entrada{});
    edad_ = 1;
  }
  nodos_ = 0;
}

bool Resolver::Maximiza(int asiento) const {
  if (puntos_) return EquipoDe(asiento) == Equipo::Rojo;
  return EquipoDe(asiento) == EquipoDe(r_.declarante);
}

int Resolver::Cante(const Posicion& p) const {
  if (!SeCanta(r_.contrato) || !(p.derecho >> p.turno & 1)) return 0;
  const Mascara mano = p.manos[p.turno];
  const int t = IndicePalo(r_.triunfo);
  const int libres = ~p.cantados & 0xF;
  // The 40 first, then the 20s in suit order: as a computer player sings.
  if ((libres >> t & 1) && ((mano >> (5 * t)) & kPar) == kPar) return 1 << t;
  for (int k = 0; k < 4; ++k)
    if ((libres >> k & 1) && ((mano >> (5 * k)) & kPar) == kPar) return 1 << k;
  return 0;
}

// A song takes the right away from all seats, so nobody sings again until a trick is won and Jugar
// hands the right out anew.
int Resolver::Cantar(Posicion& p) const {
  const int bit = Cante(p);
  if (!bit) return 0;
  const Palo palo = static_cast<Palo>(std::countr_zero(static_cast<unsigned>(bit)));
  p.derecho = 0;
  p.cantados |= static_cast<std::uint8_t>(bit);
  const int v = ValorCante(palo, r_.triunfo);
  return EquipoDe(p.turno) == Equipo::Rojo ? v : -v;
}

Mascara Resolver::Legales(const Posicion& p) const {
  const Mascara mano = p.manos[p.turno];
  if (p.nbaza == 0) return mano;
  const int mejor = p.baza[IndiceMejorNumero(std::span<const std::uint8_t>(p.baza.data(), p.nbaza), r_.triunfo)];
  return AceptadasMascara(mano, p.baza[0], mejor, r_.triunfo);
}

// The card that completes a trick is never stored in baza, which has room for three: with four
// cards to a trick, nbaza 2 stores the card and nbaza 3 settles the trick.
int Resolver::Jugar(Posicion& p, int carta) const {
  const int s = p.turno;
  p.manos[s] &= ~(1u << carta);
  if (p.nbaza + 1 < cartasPorBaza_) {
    p.baza[p.nbaza++] = static_cast<std::uint8_t>(carta);
    p.turno = static_cast<std::uint8_t>(SiguienteJugador(s, r_.contrato, r_.declarante));
    return 0;
  }
  // The trick is complete: who played the best card, and what it carries.
  int ganador = p.lider, mejor = p.baza[0], puntos = ValorDeNumero(p.baza[0]);
  int jugador = p.lider;
  // Walks the seats again from the leader, as baza holds the cards but not who played them.
  for (int i = 1; i < cartasPorBaza_; ++i) {
    jugador = SiguienteJugador(jugador, r_.contrato, r_.declarante);
    const int c = i < p.nbaza ? p.baza[i] : carta;
    puntos += ValorDeNumero(c);
    if (SuperaNumero(c, mejor, r_.triunfo)) {
      mejor = c;
      ganador = jugador;
    }
  }
  ++p.ronda;
  p.nbaza = 0;
  p.turno = p.lider = static_cast<std::uint8_t>(ganador);
  // The winning side gains the right to sing. The other side loses it, except for computer seats
  // that already had it.
  if (SeCanta(r_.contrato)) {
    std::uint8_t d = 0;
    for (int k = 0; k < 4; ++k) {
      const bool ganan = EquipoDe(k) == EquipoDe(ganador);
      const bool guarda = (r_.computadoras >> k & 1) && (p.derecho >> k & 1);
      if (ganan || guarda) d |= static_cast<std::uint8_t>(1u << k);
    }
    p.derecho = d;
  }
  if (!puntos_) return ganador == r_.declarante ? 1 : 0;
  // ronda was raised above, so 5 means the last trick was just won and its winner takes the extra
  // points.
  if (p.ronda == 5) puntos += kPuntosMonte;
  return EquipoDe(ganador) == Equipo::Rojo ? puntos : -puntos;
}

// Hands are 20-bit masks, so two fit side by side in one word. Different positions may share a
// slot, which is why Buscar compares the full key.
std::size_t Resolver::Indice(const Posicion& p) const {
  std::uint64_t h = (static_cast<std::uint64_t>(p.manos[0]) << 20 | p.manos[1]) * 0x9E3779B97F4A7C15ull;
  h ^= (static_cast<std::uint64_t>(p.manos[2]) << 20 | p.manos[3]) * 0xC2B2AE3D27D4EB4Full;
  h ^= static_cast<std::uint64_t>(p.turno | p.derecho << 2 | p.cantados << 6) * 0x165667B19E3779F9ull;
  return static_cast<std::size_t>(h >> (64 - kBitsTabla));
}

int Resolver::Valor(const Posicion& p) {
  Posicion q = p;
  return Buscar(q, -kInfinito, kInfinito);
}

// The song comes before the card, which might break the pair. If Azul sings 20, Rojo wins a trick
// of 15 and 10 more follow, the result is -20 + 15 + 10 = 5.
int Resolver::ValorTras(const Posicion& p, int carta) {
  Posicion q = p;
  const int cante = puntos_ ? Cantar(q) : 0;
  const int g = Jugar(q, carta);
  return cante + g + Buscar(q, -kInfinito, kInfinito);
}

// Changes p when the seat to play sings, so callers pass a copy.
int Resolver::Buscar(Posicion& p, int alfa, int beta) {
  ++nodos_;
  Entrada* e = nullptr;
  if (p.nbaza == 0) {
    if (p.ronda >= 5) return 0;
    if (p.ronda == 4) {
      // The last trick plays itself: one card each, no song (a pair needs two).
      Posicion q = p;
      int g = 0;
      for (int i = 0; i < cartasPorBaza_; ++i) g = Jugar(q, std::countr_zero(q.manos[q.turno]));
      return g;
    }
    e = &tabla_[Indice(p)];
    // The round is not compared because the number of cards left in the hands already tells it.
    if (e->edad == edad_ && e->manos == p.manos && e->turno == p.turno && e->derecho == p.derecho &&
        e->cantados == p.cantados) {
      if (e->tipo == 0) return e->valor;
      // A stored bound narrows the window and may settle it: a lower bound of 30 against a beta of
      // 25 returns at once.
      if (e->tipo == 1) alfa = std::max(alfa, static_cast<int>(e->valor));
      else beta = std::min(beta, static_cast<int>(e->valor));
      if (alfa >= beta) return e->valor;
    }
  }
  const int alfa0 = alfa, beta0 = beta;
  const std::uint8_t derecho0 = p.derecho, cantados0 = p.cantados;

  const int base = puntos_ ? Cantar(p) : 0;
  const bool max = Maximiza(p.turno);
  const Mascara legal = Legales(p);

  // Cards that take the trick first, cheapest first; then the rest, cheapest first.
  std::array<std::uint8_t, 5> orden;
  int n = 0;
  {
    std::array<int, 5> clave;
    int mejor = -1;
    if (p.nbaza) mejor = p.baza[IndiceMejorNumero(std::span<const std::uint8_t>(p.baza.data(), p.nbaza), r_.triunfo)];
    for (Mascara m = legal; m; m &= m - 1) {
      const int c = std::countr_zero(m);
      // A trump worth 4 gets key 18 and a plain card worth 4 gets 16, with 1000 more if it does
      // not beat the best card. The order changes how soon cuts come, not the value found.
      int k = ValorDeNumero(c) * 4 + (PaloDeNumero(c) == r_.triunfo ? 2 : 0);
      if (mejor >= 0 && !SuperaNumero(c, mejor, r_.triunfo)) k += 1000;
      if (mejor < 0) k = -k;  // leading: strong cards first
      int i = n++;
      while (i > 0 && clave[i - 1] > k) {
        clave[i] = clave[i - 1];
        orden[i] = orden[i - 1];
        --i;
      }
      clave[i] = k;
      orden[i] = static_cast<std::uint8_t>(c);
    }
  }

  // The window is shifted by what is already earned. For 10 to 30 with a song of 20, the cards are
  // searched within -10 to 10, and after a trick of 15 the next position gets -25 to -5.
  int a = alfa - base, b = beta - base;
  int mejor = max ? -kInfinito : kInfinito;
  for (int i = 0; i < n; ++i) {
    Posicion c = p;
    const int g = Jugar(c, orden[i]);
    const int v = g + Buscar(c, a - g, b - g);
    if (max) {
      if (v > mejor) mejor = v;
      if (mejor > a) a = mejor;
    } else {
      if (v < mejor) mejor = v;
      if (mejor < b) b = mejor;
    }
    // The other side already has a better choice earlier on, so the remaining cards cannot matter.
    if (a >= b) break;
  }
  const int valor = base + mejor;
  if (e) {
    e->manos = p.manos;
    e->turno = p.turno;
    // Under the key it was probed with: the song (if any) changed the right and the suits.
    e->derecho = derecho0;
    e->cantados = cantados0;
    e->edad = edad_;
    e->valor = static_cast<std::int16_t>(valor);
    // With a window of 10 to 30, a result of 8 is only an upper bound, 35 only a lower bound, and
    // 20 is exact.
    e->tipo = valor <= alfa0 ? 2 : valor >= beta0 ? 1 : 0;
  }
  return valor;
}

}  // namespace Experto

/*
 * Matches a sorted five-card hand against fixed patterns and returns the row that tells a bot how
 * to bid and play it. Leer reduces the hand to a few features in one pass; the number of trumps
 * then picks one of four decision functions, which narrow by side aces, trump figures and the
 * relation to the mano. Tests run from the strongest holding down, so a later line relies on the
 * earlier ones having failed. Every plan lists all five positions once, which lets the bot find a
 * legal card in it at any turn.
 */
#include "GameBots/BotLibro.h"

#include <initializer_list>

namespace tapete {
namespace {

using Reglas::Figura;
using Reglas::Palo;

constexpr bool EsAs(CartaBaraja c) { return c.figura == Figura::as; }

// The decision functions read these features instead of the cards; only plans that depend on where
// the side aces lie go back to the hand itself.
struct Rasgos {
  int triunfos = 0;       // T
  bool asYTres = false;   // the trump "as" and "tres" both held
  bool tieneAs = false;   // the trump "as" held (it heads the trumps)
  int asesFuera = 0;      // A, side aces
  bool unPalo = true;     // every side card of one suit
  bool arribaAs = false;  // "face-up as": face-up card is the trump "as" and card 1 the "tres"
  bool sota5 = false;     // card 5 is a "sota"
  bool triunfoFig[5] = {};  // which trump figures are held, by Figura
};

// The hand must be sorted with trumps first, because two features look at fixed positions.
Rasgos Leer(std::span<const CartaBaraja, 5> m, CartaBaraja pinta) {
  Rasgos r;
  const Palo triunfo = pinta.palo;
  bool hayFuera = false;
  Palo paloFuera = Palo::oros;
  for (const CartaBaraja& c : m) {
    if (c.palo == triunfo) {
      ++r.triunfos;
      r.triunfoFig[Reglas::OrdenFigura(c.figura)] = true;
    } else {
      if (EsAs(c)) ++r.asesFuera;
      // Comparing with the previous side card is enough, since one mismatch clears the flag for
      // good. `hayFuera` keeps the placeholder suit out of the first comparison. With no side
      // cards at all the flag stays true.
      if (hayFuera && c.palo != paloFuera) r.unPalo = false;
      hayFuera = true;
      paloFuera = c.palo;
    }
  }
  r.tieneAs = r.triunfoFig[Reglas::OrdenFigura(Figura::as)];
  r.asYTres = r.tieneAs && r.triunfoFig[Reglas::OrdenFigura(Figura::tres)];
  // When the trump "as" lies face up, the "tres" is the highest trump this hand can hold, so it
  // must be in position 1. The suit of card 1 is not tested; the flag is read only in branches
  // with two or three trumps, where card 1 is a trump.
  r.arribaAs = pinta.figura == Figura::as && m[0].figura == Figura::tres;
  r.sota5 = m[4].figura == Figura::sota;
  return r;
}

// The trumps held are exactly these figures.
bool TriunfosSon(const Rasgos& r, std::initializer_list<Figura> figuras) {
  // Equal counts turn the "holds all of these" loop into an exact match. Without this line, "as",
  // "rey" and "sota" would also satisfy a question about "as" and "rey".
  if (r.triunfos != static_cast<int>(figuras.size())) return false;
  for (Figura f : figuras)
    if (!r.triunfoFig[Reglas::OrdenFigura(f)]) return false;
  return true;
}

// Side suit (T = 2, all side cards of one suit) holds this figure.
bool FueraTiene(std::span<const CartaBaraja, 5> m, Palo triunfo, Figura f) {
  for (const CartaBaraja& c : m)
    if (c.palo != triunfo && c.figura == f) return true;
  return false;
}

// The plan orders the cards when the bot follows, while `arrastre` names the card it leads with,
// so the two may disagree on purpose. The plan array has five places and is filled without a
// bounds check.
JugadaLibro Fila(int numero, std::initializer_list<int> plan, int arrastre, int arrastre2,
                 int apuesta) {
  JugadaLibro j;
  j.numero = numero;
  int i = 0;
  for (int p : plan) j.plan[i++] = static_cast<std::int8_t>(p);
  j.arrastre = static_cast<std::int8_t>(arrastre);
  j.arrastre2 = static_cast<std::int8_t>(arrastre2);
  j.apuesta = apuesta;
  return j;
}

JugadaLibro Fila(int numero, std::initializer_list<int> plan, int apuesta) {
  return Fila(numero, plan, 0, 0, apuesta);
}

// Plans that name the side aces: `antes` positions, then the side aces in hand order, then
// the other side card, then `despues`.
JugadaLibro FilaAses(int numero, std::span<const CartaBaraja, 5> m, Palo triunfo,
                     std::initializer_list<int> antes, std::initializer_list<int> despues,
                     int arrastre, int apuesta) {
  // The position of the side aces varies with the deal, so the plan is built by scanning. `antes`,
  // the three side cards or so and `despues` must add up to five. With trumps in 1 and 2 and side
  // aces in 3 and 5, `antes` {1, 2} gives {1, 2, 3, 5, 4}.
  JugadaLibro j;
  j.numero = numero;
  int i = 0;
  for (int p : antes) j.plan[i++] = static_cast<std::int8_t>(p);
  for (int p = 1; p <= 5; ++p)
    if (m[p - 1].palo != triunfo && EsAs(m[p - 1])) j.plan[i++] = static_cast<std::int8_t>(p);
  for (int p = 1; p <= 5; ++p)
    if (m[p - 1].palo != triunfo && !EsAs(m[p - 1])) j.plan[i++] = static_cast<std::int8_t>(p);
  for (int p : despues) j.plan[i++] = static_cast<std::int8_t>(p);
  j.arrastre = static_cast<std::int8_t>(arrastre);
  j.apuesta = apuesta;
  return j;
}

// Number 0 and a bid of 1: the bot passes and plays by its general rules.
const JugadaLibro kNinguna{};

JugadaLibro CincoOCuatro(const Rasgos& r, Relacion rel) {
  const bool P = rel == Relacion::P, M = rel == Relacion::M;
  if (r.triunfos == 5) return Fila(1, {1, 2, 3, 4, 5}, 5);
  // Four trumps: missing exactly one trump figure, so "not as and tres" means one of them.
  if (r.asesFuera == 1) {
    if (P || r.asYTres) return Fila(1, {1, 2, 3, 4, 5}, 5);
    // Here the "as" is held and the "tres" is the missing trump. For P and O the plan follows with
    // position 2 before the "as" in position 1, yet leads the "as" itself. The mano simply plays
    // from the top.
    if (r.tieneAs) return M ? Fila(2, {1, 2, 3, 4, 5}, 5) : Fila(2, {2, 1, 3, 4, 5}, 1, 0, 5);
    return Fila(3, {1, 2, 3, 4, 5}, 4);
  }
  if (P || r.asYTres) return Fila(4, {1, 2, 3, 4, 5}, 4);
  if (r.tieneAs) return Fila(5, {2, 1, 3, 4, 5}, 1, 0, 4);
  // Reached with the trump "as" missing and no side ace, the weakest four-trump hand, which bids
  // only 2.
  return M ? Fila(6, {2, 1, 3, 5, 4}, 2) : Fila(6, {5, 1, 2, 3, 4}, 2, 0, 2);
}

// Splits by side aces (two, one, none), and within each group by trump "as" with "tres", "as"
// alone, or neither. M, P and O then adjust the order, the lead and the bid.
JugadaLibro Tres(const Rasgos& r, Relacion rel) {
  const bool P = rel == Relacion::P, M = rel == Relacion::M, O = rel == Relacion::O;
  const bool arc = TriunfosSon(r, {Figura::as, Figura::rey, Figura::caballo});
  const bool trc = TriunfosSon(r, {Figura::tres, Figura::rey, Figura::caballo});
  const bool rcs = TriunfosSon(r, {Figura::rey, Figura::caballo, Figura::sota});

  if (r.asesFuera == 2) {
    if (r.asYTres) return O ? Fila(7, {3, 1, 2, 4, 5}, 1, 2, 4) : Fila(7, {1, 2, 3, 4, 5}, 5);
    if (r.tieneAs) {
      if (M) return Fila(8, {1, 2, 3, 4, 5}, 4);
      const int bid = O ? 2 : 4;
      // With "as", "rey" and "caballo" in positions 1 to 3, the plan plays the "as" first and
      // saves the "rey" for last. A separate lead card is set only when the partner is mano, as M
      // has already returned and O gets 0.
      if (arc) return Fila(8, {1, 3, 4, 5, 2}, O ? 0 : 1, 0, bid);
      return Fila(8, {2, 3, 4, 5, 1}, 1, 0, bid);
    }
    if (P) return r.arribaAs ? Fila(9, {2, 3, 4, 5, 1}, 1, 0, 4) : Fila(9, {5, 4, 3, 2, 1}, 4);
    if (trc) return Fila(9, {5, 4, 1, 3, 2}, 2);
    if (rcs) return Fila(9, {5, 4, 3, 2, 1}, 2);
    return Fila(9, {3, 2, 4, 5, 1}, 2);
  }

  if (r.asesFuera == 1) {
    // One base number serves two families of rows. A hand with two side suits and no trump "as"
    // gets 13 + 2 = 15, and the same holding with one side suit gets 10 + 2 = 12.
    const int base = r.unPalo ? 10 : 13;  // 10-12 one side suit, 13-15 two
    if (r.asYTres) {
      if (O) return Fila(base, {3, 1, 2, 4, 5}, 1, 2, 4);
      return r.unPalo ? Fila(10, {1, 2, 3, 4, 5}, 5) : Fila(13, {1, 2, 4, 5, 3}, 4);
    }
    if (r.tieneAs) {
      const int n = base + 1;
      if (M) return r.unPalo ? Fila(11, {1, 2, 3, 4, 5}, 4) : Fila(14, {1, 2, 4, 5, 3}, 2);
      const int bid = O ? 2 : 4;
      if (arc) return Fila(n, {1, 3, 4, 5, 2}, O ? 0 : 1, 0, bid);
      return Fila(n, {2, 4, 5, 3, 1}, 1, 0, bid);
    }
    const int n = base + 2;
    if (P) {
      if (r.arribaAs) return Fila(n, {2, 3, 4, 5, 1}, 1, 0, 4);
      return Fila(n, {4, 5, 3, 2, 1}, r.unPalo ? 4 : 2);  // 12 bids 4, 15 bids 2
    }
    if (trc) return Fila(n, {4, 5, 1, 3, 2}, 2);
    if (r.unPalo && rcs) return Fila(12, {4, 5, 3, 2, 1}, 2);
    return r.unPalo ? Fila(12, {3, 2, 4, 5, 1}, 2) : Fila(15, {4, 5, 3, 2, 1}, 2);
  }

  // No side ace.
  if (r.unPalo) {
    if (r.asYTres) {
      // Both side cards share a suit here, so card 5 is the lower of them; a "sota" there cuts the
      // bid from 4 to 2.
      if (M) return Fila(16, {1, 2, 5, 4, 3}, r.sota5 ? 2 : 4);
      if (O) return Fila(16, {5, 4, 3, 1, 2}, 2);
      return Fila(16, {5, 3, 2, 4, 1}, 1, 0, r.sota5 ? 2 : 4);
    }
    if (r.tieneAs) {
      if (M) return Fila(17, {1, 5, 4, 3, 2}, 2);
      if (O) return arc ? Fila(17, {1, 5, 4, 3, 2}, 2) : Fila(17, {2, 5, 4, 3, 1}, 1, 0, 2);
      if (arc && r.sota5) return Fila(17, {1, 5, 4, 3, 2}, 2);
      if (arc) return Fila(17, {1, 5, 4, 3, 2}, 1, 0, 4);
      return Fila(17, {2, 5, 4, 3, 1}, 1, 0, 4);
    }
    if (P && r.arribaAs) return Fila(18, {5, 2, 3, 4, 1}, 1, 0, r.sota5 ? 4 : 2);
    return Fila(18, {5, 4, 3, 2, 1}, 2);
  }
  // Two side suits and no ace among them: each row bids 2, and without the trump "as" there is no
  // book play at all.
  if (r.asYTres) return M ? Fila(19, {1, 4, 5, 2, 3}, 2) : Fila(19, {4, 5, 3, 1, 2}, 2);
  if (arc) return M ? Fila(20, {1, 4, 5, 2, 3}, 2) : Fila(20, {4, 5, 1, 3, 2}, 2);
  if (r.tieneAs) return M ? Fila(21, {1, 4, 5, 2, 3}, 2) : Fila(21, {4, 5, 3, 2, 1}, 2);
  return kNinguna;
}

JugadaLibro Dos(const Rasgos& r, Relacion rel, std::span<const CartaBaraja, 5> m, Palo triunfo) {
  const bool P = rel == Relacion::P, M = rel == Relacion::M;
  const bool rc = TriunfosSon(r, {Figura::rey, Figura::caballo});
  if (r.asesFuera == 3) {
    // Two trumps and three side aces fill the hand, so nothing is left to sort and fixed positions
    // are enough.
    if (r.asYTres) return Fila(22, {1, 2, 3, 4, 5}, M ? 5 : 4);
    if (r.tieneAs) return M ? Fila(23, {1, 3, 4, 5, 2}, 4) : Fila(23, {3, 4, 5, 2, 1}, 1, 0, 2);
    if (P && r.arribaAs) return Fila(24, {3, 4, 5, 2, 1}, 1, 0, 4);
    return rc ? Fila(24, {3, 4, 5, 2, 1}, 2) : Fila(24, {3, 4, 5, 2, 1}, 2, 0, 2);
  }
  if (r.asesFuera == 2) {
    if (r.asYTres) return FilaAses(25, m, triunfo, {1, 2}, {}, 0, M ? 4 : 2);
    if (r.tieneAs)
      return M ? FilaAses(26, m, triunfo, {1}, {2}, 0, 2)
               : FilaAses(26, m, triunfo, {}, {2, 1}, 1, 2);
    if (P && r.arribaAs) return Fila(27, {3, 4, 5, 2, 1}, 1, 0, 2);
    if (P && rc) return Fila(27, {3, 4, 5, 2, 1}, 2);
    return kNinguna;  // 27 otherwise: no book play
  }
  // At most one side ace remains possible at this point. The row needs all three side cards in one
  // suit, headed by its ace, plus the trump "as".
  if (r.unPalo && r.tieneAs && FueraTiene(m, triunfo, Figura::as)) {
    if (M && r.asYTres && FueraTiene(m, triunfo, Figura::tres)) return Fila(28, {1, 2, 3, 4, 5}, 5);
    return M ? Fila(29, {1, 2, 3, 4, 5}, 2) : Fila(29, {3, 4, 5, 2, 1}, 1, 0, 2);
  }
  return kNinguna;
}

// A single trump is playable only with three side aces. FilaAses places those aces ahead of the
// fifth card, wherever the sort has left it.
JugadaLibro Uno(const Rasgos& r, Relacion rel, std::span<const CartaBaraja, 5> m, Palo triunfo) {
  if (r.asesFuera != 3) return kNinguna;
  const bool M = rel == Relacion::M;
  if (r.tieneAs)
    return M ? FilaAses(30, m, triunfo, {1}, {}, 0, 4) : Fila(30, {2, 3, 4, 5, 1}, 1, 0, 2);
  // Without the trump "as" only the mano gets a row; P and O fall back to the general rules.
  return M ? FilaAses(31, m, triunfo, {1}, {}, 0, 2) : kNinguna;
}

}  // namespace

// The trump count chooses the function, and a hand without trumps has no book play.
JugadaLibro ElegirJugadaLibro(std::span<const CartaBaraja, 5> mano, CartaBaraja pinta,
                              Relacion relacion) {
  const Rasgos r = Leer(mano, pinta);
  switch (r.triunfos) {
    case 5:
    case 4: return CincoOCuatro(r, relacion);
    case 3: return Tres(r, relacion);
    case 2: return Dos(r, relacion, mano, pinta.palo);
    case 1: return Uno(r, relacion, mano, pinta.palo);
    default: return kNinguna;
  }
}

}  // namespace tapete

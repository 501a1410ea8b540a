/*
 * Translates between cards and their names in both directions. The name tables are indexed by the
 * enum values, so their order must match Palo and Figura. Parsing a card needs both names to be
 * valid, and an unknown one comes out as nullopt through every lookup built on it.
 */
#include "Reglas/Carta.h"

namespace Reglas {

namespace {
constexpr std::string_view kNombresPalo[4] = {"oros", "copas", "espadas", "bastos"};
constexpr std::string_view kNombresFigura[5] = {"as", "tres", "sota", "caballo", "rey"};
}  // namespace

std::string_view NombrePalo(Palo p) { return kNombresPalo[IndicePalo(p)]; }
std::string_view NombreFigura(Figura f) { return kNombresFigura[OrdenFigura(f)]; }

// Names arrive on every card of the wire and of a bot's answer: one comparison each.
std::optional<Palo> PaloDeNombre(std::string_view nombre) {
  if (nombre.empty()) return std::nullopt;
  Palo p;
  // The four suits start with different letters, so one letter leaves one candidate; a suit
  // sharing an initial would break this.
  switch (nombre[0]) {
    case 'o': p = Palo::oros; break;
    case 'c': p = Palo::copas; break;
    case 'e': p = Palo::espadas; break;
    case 'b': p = Palo::bastos; break;
    default: return std::nullopt;
  }
  // The first letter only nominates: "orbe" gets here as oros and is rejected.
  if (nombre != kNombresPalo[IndicePalo(p)]) return std::nullopt;
  return p;
}

std::optional<Figura> FiguraDeNombre(std::string_view nombre) {
  if (nombre.empty()) return std::nullopt;
  Figura f;
  switch (nombre[0]) {
    case 'a': f = Figura::as; break;
    case 't': f = Figura::tres; break;
    case 's': f = Figura::sota; break;
    case 'c': f = Figura::caballo; break;
    case 'r': f = Figura::rey; break;
    default: return std::nullopt;
  }
  if (nombre != kNombresFigura[OrdenFigura(f)]) return std::nullopt;
  return f;
}

std::optional<Carta> CartaDeNombres(std::string_view palo, std::string_view figura) {
  auto p = PaloDeNombre(palo);
  auto f = FiguraDeNombre(figura);
  if (!p || !f) return std::nullopt;
  return Carta(*p, *f);
}

std::optional<int> IndiceCara(std::string_view palo, std::string_view figura) {
  auto c = CartaDeNombres(palo, figura);
  if (!c) return std::nullopt;
  // Copas sota gives 1 * 12 + 10 - 1 = 21.
  return IndiceCara(*c);
}

}  // namespace Reglas

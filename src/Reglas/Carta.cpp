#include "Reglas/Carta.h"

namespace Reglas {

namespace {
constexpr std::string_view kNombresPalo[4] = {"oros", "copas", "espadas", "bastos"};
constexpr std::string_view kNombresFigura[5] = {"as", "tres", "sota", "caballo", "rey"};
}  // namespace

std::string_view NombrePalo(Palo p) { return kNombresPalo[IndicePalo(p)]; }
std::string_view NombreFigura(Figura f) { return kNombresFigura[OrdenFigura(f)]; }

std::optional<Palo> PaloDeNombre(std::string_view nombre) {
  for (int i = 0; i < 4; ++i)
    if (kNombresPalo[i] == nombre) return static_cast<Palo>(i);
  return std::nullopt;
}

std::optional<Figura> FiguraDeNombre(std::string_view nombre) {
  for (int i = 0; i < 5; ++i)
    if (kNombresFigura[i] == nombre) return static_cast<Figura>(i);
  return std::nullopt;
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
  return IndiceCara(*c);
}

}  // namespace Reglas

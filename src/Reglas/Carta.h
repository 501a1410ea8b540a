#pragma once
// Cards of the 20-card Spanish deck: suits, figures, values, picture indices.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace Reglas {

// Suit index order: picture sheet, per-suit tables and the song search order.
enum class Palo : std::uint8_t { oros = 0, copas = 1, espadas = 2, bastos = 3 };

// Enumerated in the order the deck is refilled ("as", "tres", "sota", "caballo", "rey").
enum class Figura : std::uint8_t { as = 0, tres = 1, sota = 2, caballo = 3, rey = 4 };

inline constexpr std::array<Palo, 4> kPalos{Palo::oros, Palo::copas, Palo::espadas, Palo::bastos};
inline constexpr std::array<Figura, 5> kFigurasBaraja{Figura::as, Figura::tres, Figura::sota,
                                                      Figura::caballo, Figura::rey};

constexpr int IndicePalo(Palo p) { return static_cast<int>(p); }
constexpr int OrdenFigura(Figura f) { return static_cast<int>(f); }

// Number of the figure in a full Spanish deck (selects the picture).
constexpr int NumeroFigura(Figura f) {
  constexpr int numeros[5] = {1, 3, 10, 11, 12};
  return numeros[OrdenFigura(f)];
}

// Point value, which is also the strength within the suit.
constexpr std::int32_t ValorFigura(Figura f) {
  constexpr std::int32_t valores[5] = {11, 10, 2, 3, 4};
  return valores[OrdenFigura(f)];
}

std::string_view NombrePalo(Palo p);      // "oros", "copas", "espadas", "bastos"
std::string_view NombreFigura(Figura f);  // "as", "tres", "sota", "caballo", "rey"
std::optional<Palo> PaloDeNombre(std::string_view nombre);
std::optional<Figura> FiguraDeNombre(std::string_view nombre);

struct Carta {
  Palo palo = Palo::oros;
  Figura figura = Figura::as;
  std::int32_t valor = 11;

  constexpr Carta() = default;
  constexpr Carta(Palo p, Figura f) : palo(p), figura(f), valor(ValorFigura(f)) {}

  // The value follows from the figure, so suit and figure identify the card.
  friend constexpr bool operator==(const Carta& a, const Carta& b) {
    return a.palo == b.palo && a.figura == b.figura;
  }
};

// A card from its wire/deck names; nullopt for anything that is not a real card.
std::optional<Carta> CartaDeNombres(std::string_view palo, std::string_view figura);

// Pictures of the sheet "Baraja_espanhola_completa".
inline constexpr int kCaraTriunfoVacio = 49;  // trump slot before the trump is turned
constexpr int IndiceCara(Palo p, Figura f) { return IndicePalo(p) * 12 + NumeroFigura(f) - 1; }
constexpr int IndiceCara(Carta c) { return IndiceCara(c.palo, c.figura); }
std::optional<int> IndiceCara(std::string_view palo, std::string_view figura);
constexpr int IndiceCante(Palo p) { return 50 + IndicePalo(p); }  // song picture of the suit

}  // namespace Reglas

#pragma once
// Songs: the caballo and rey of a suit, 40 in trumps, 20 elsewhere.

#include <span>
#include <string_view>

#include "Reglas/Carta.h"

namespace Reglas {

inline constexpr int kValorLas40 = 40;
inline constexpr int kValorLas20 = 20;
inline constexpr std::string_view kFiguraCantar = "Cantar";

constexpr int ValorCante(Palo p, Palo triunfo) { return p == triunfo ? kValorLas40 : kValorLas20; }
// Songs are allowed under pass and "Solo" only.
constexpr bool SeCanta(int contrato) { return contrato == 1 || contrato == 2; }

bool ComprobarCante(std::span<const Carta> mano, Palo p);

// Why the local player's song was refused, in the order the checks run.
enum class FalloCante {
  ninguno,
  contrato,  // "En Varnela y Quintola no se canta."
  turno,     // "Tienes que esperar tu turno para cantar."
  derecho,   // "No puedes cantar."
  ya40,      // "Ya has cantado las 40."
  sin40,     // "No tienes las 40 para poder cantarlas."
  sinCante,  // "No tienes cante."
};

std::string_view MensajeCante(FalloCante f);  // empty for ninguno

struct ResultadoCante {
  FalloCante fallo = FalloCante::ninguno;
  Palo palo = Palo::oros;  // the sung suit when accepted
  int valor = 0;           // 40 or 20 when accepted
  bool ok() const { return fallo == FalloCante::ninguno; }
};

// The local player pressed a song control: 40 asks for the 40, anything else the 20
// (first suit in "oros".."bastos" order, not trump, pair held, not yet sung).
ResultadoCante ComprobarCanteLocal(int valorPedido, int contrato, bool myhand, bool puedocantar,
                                   std::span<const Carta> mano, Palo triunfo,
                                   std::span<const Palo> paloscantados);

}  // namespace Reglas

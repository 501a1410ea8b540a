#pragma once
// Cards written as in the tables of the game: C("copas", "rey").
#include <stdexcept>
#include <string>
#include <vector>

#include "Reglas/Carta.h"

inline Reglas::Carta C(const char* palo, const char* figura) {
  auto c = Reglas::CartaDeNombres(palo, figura);
  if (!c) throw std::invalid_argument(std::string("no such card: ") + palo + " " + figura);
  return *c;
}

inline Reglas::Palo P(const char* palo) { return *Reglas::PaloDeNombre(palo); }

inline std::string Texto(Reglas::Carta c) {
  return std::string(Reglas::NombrePalo(c.palo)) + " " + std::string(Reglas::NombreFigura(c.figura));
}

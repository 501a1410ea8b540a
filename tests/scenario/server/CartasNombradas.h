#pragma once
// Every card a payload names anywhere: an object whose "palo" and "figura" make a card. The
// checks that no hand leaves the server search what a connection received with it.
#include <vector>

#include <nlohmann/json.hpp>

#include "Reglas/Carta.h"

namespace prueba {

inline void CartasNombradas(const nlohmann::json& j, std::vector<Reglas::Carta>& out) {
  if (j.is_object()) {
    if (j.contains("palo") && j.contains("figura") && j["palo"].is_string() && j["figura"].is_string())
      if (auto c = Reglas::CartaDeNombres(j["palo"].get<std::string>(), j["figura"].get<std::string>()))
        out.push_back(*c);
    for (const auto& [k, v] : j.items()) CartasNombradas(v, out);
  } else if (j.is_array()) {
    for (const auto& v : j) CartasNombradas(v, out);
  }
}

}  // namespace prueba

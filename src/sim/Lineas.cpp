/*
 * Converts between JSON lines and the simulator's structs. LeerEntrada() checks a line step by
 * step and returns the first problem as text, or nullopt when the game is complete;
 * EscribirRegistro() builds the record member by member and dumps it as one line. Neither keeps
 * state.
 */
#include "sim/Lineas.h"

#include <nlohmann/json.hpp>

#include "Reglas/Carta.h"
#include "Reglas/Mesa.h"

namespace tapete::sim {

namespace {

using json = nlohmann::json;

std::optional<std::string> LeerEntero(const json& j, const char* nombre, int min, int max, int& out) {
  const auto it = j.find(nombre);
  const std::string rango = std::to_string(min) + " to " + std::to_string(max);
  if (it == j.end()) return std::string("missing \"") + nombre + "\"";
  if (!it->is_number_integer()) return std::string("\"") + nombre + "\" must be a whole number " + rango;
  const auto v = it->get<long long>();
  if (v < min || v > max)
    return std::string("\"") + nombre + "\" must be " + rango + ", got " + std::to_string(v);
  out = static_cast<int>(v);
  return std::nullopt;
}

}  // namespace

// e is filled while the line is checked, so after an error it may be partly written and should not
// be used.
std::optional<std::string> LeerEntrada(std::string_view linea, EntradaJuego& e) {
  // The false turns exceptions off: bad JSON gives a discarded value, tested next.
  const json j = json::parse(linea, nullptr, false);
  if (j.is_discarded()) return "not valid JSON";
  if (!j.is_object()) return "expected a JSON object";

  const auto deck = j.find("deck");
  if (deck == j.end()) return "missing \"deck\"";
  if (!deck->is_array() || deck->size() != 20)
    return "\"deck\" must be an array of 20 cards" +
           (deck->is_array() ? ", got " + std::to_string(deck->size()) : std::string());
  bool visto[20] = {};
  for (std::size_t i = 0; i < 20; ++i) {
    const json& c = (*deck)[i];
    const std::string donde = "\"deck\" card " + std::to_string(i);
    if (!c.is_array() || c.size() != 2 || !c[0].is_string() || !c[1].is_string())
      return donde + " must be a pair of strings [palo, figura]";
    const auto carta = Reglas::CartaDeNombres(c[0].get_ref<const std::string&>(), c[1].get_ref<const std::string&>());
    if (!carta) return donde + " is not a card: " + c.dump();
    // Gives each card its own place in visto: palo index 2 and figura order 3 make 13. This needs
    // indexes 0 to 3 and orders 0 to 4. Twenty cards without a repeat are then the whole deck.
    const int k = 5 * Reglas::IndicePalo(carta->palo) + Reglas::OrdenFigura(carta->figura);
    if (visto[k]) return donde + " repeats " + c.dump();
    visto[k] = true;
    e.deck[i] = *carta;
  }
  if (auto err = LeerEntero(j, "mano", 0, 3, e.mano)) return err;
  // A team with 11 games has already won the match.
  if (auto err = LeerEntero(j, "rojo", 0, 10, e.juegos[0])) return err;
  // Index 0 of juegos is rojo, index 1 azul.
  if (auto err = LeerEntero(j, "azul", 0, 10, e.juegos[1])) return err;
  return std::nullopt;
}

std::string EscribirRegistro(const RegistroJuego& r) {
  using ojson = nlohmann::ordered_json;
  // ordered_json writes members in the order they are added, where plain json would sort them by
  // name, so the order of the assignments below is the output format.
  ojson j;
  ojson bots = ojson::array();
  // A braced list of pairs that each begin with a string becomes a JSON object; the lists pushed
  // for plays and songs have three plain values and become arrays.
  for (const auto& b : r.bots) bots.push_back({{"jugada", b.jugada}, {"apuesta", b.apuesta}});
  j["bots"] = bots;
  ojson bids = ojson::array();
  for (const auto& b : r.bids) bids.push_back({b[0], b[1]});
  j["bids"] = bids;
  j["contract"] = r.contract;
  j["declarer"] = r.declarer;
  j["leader"] = r.leader;
  ojson plays = ojson::array();
  for (const auto& p : r.plays)
    plays.push_back({p.jugador, std::string(Reglas::NombrePalo(p.carta.palo)),
                     std::string(Reglas::NombreFigura(p.carta.figura))});
  j["plays"] = plays;
  ojson songs = ojson::array();
  for (const auto& s : r.songs) songs.push_back({s.seat, std::string(Reglas::NombrePalo(s.palo)), s.valor});
  j["songs"] = songs;
  ojson tricks = ojson::array();
  for (int t : r.tricks) tricks.push_back(t);
  j["tricks"] = tricks;
  j["bazas"] = r.bazas;
  j["points"] = r.points;
  j["winner"] = std::string(Reglas::NombreEquipo(r.winner));
  j["games"] = r.games;
  j["nocard"] = r.nocard;
  // Without an indent argument dump() adds no line breaks, and a newline inside a string is
  // written as an escape.
  return j.dump();
}

}  // namespace tapete::sim

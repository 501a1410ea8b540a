/*
 * Plays whole matches and adds up their results. JugarPartida has the match state deal game after
 * game, lets the table play each one and passes its record to a callback. Resumen collects such
 * records with Agregar, takes the final score of each match through PartidaTerminada, and works
 * out averages and rates only in Json.
 */
#include "sim/Partida.h"

#include <nlohmann/json.hpp>

#include "Juego/EstadoPartida.h"
#include "Reglas/Apuesta.h"
#include "Reglas/Mesa.h"
#include "Reglas/Resultado.h"

namespace tapete::sim {

bool JugarPartida(MesaSimulada& mesa, Reglas::FuenteAzar& azar,
                  const std::function<void(const EntradaJuego&, const RegistroJuego&)>& alJugar,
                  int njuegosganar) {
  Juego::EstadoPartida partida(njuegosganar, {Juego::Control::computadora, Juego::Control::computadora,
                                              Juego::Control::computadora, Juego::Control::computadora});
  EntradaJuego e;
  RegistroJuego r;
  while (Juego::EstadoJuego* juego = partida.Repartir(azar)) {
    // Copied before the table plays, because mesa.Jugar takes this same state to its end.
    e.deck = juego->Baraja();
    e.mano = juego->Mano();
    e.juegos = juego->JuegosAntes();
    mesa.Jugar(*juego, r);
    alJugar(e, r);
    if (r.error) return false;
  }
  return true;
}

void Resumen::Agregar(const RegistroJuego& r) {
  ++juegos_;
  // The contract is used directly as the index, unchecked, so it must be below 6.
  auto& c = contratos_[r.contract];
  ++c.juegos;
  // Counted by team: a game won with the declarer's partner is a win for the declarer.
  if (r.winner == Reglas::EquipoDe(r.declarer)) ++c.ganadasDeclarante;
  puntos_[0] += r.points[0];
  puntos_[1] += r.points[1];
  cantes_ += static_cast<long long>(r.songs.size());
  if (r.nocard) ++sincarta_;
}

void Resumen::PartidaTerminada(const std::array<int, 2>& juegos) {
  ++partidas_;
  // Equal scores would count for Azul, so pass only the score of a finished match.
  if (juegos[0] > juegos[1]) ++partidasGanadas_[0];
  else ++partidasGanadas_[1];
}

std::string Resumen::Json() const {
  // With no games the average is 0 instead of a division by zero; 300 points in 4 games give 75.
  const auto media = [this](double total) { return juegos_ ? total / juegos_ : 0.0; };
  nlohmann::ordered_json j;
  j["matches"] = partidas_;
  j["match_wins"] = {{"Rojo", partidasGanadas_[0]}, {"Azul", partidasGanadas_[1]}};
  j["games"] = juegos_;
  nlohmann::ordered_json porContrato = nlohmann::ordered_json::object();
  for (int c : {Reglas::kPaso, Reglas::kSolo, Reglas::kVarnela, Reglas::kQuintola}) {
    const auto& k = contratos_[c];
    porContrato[std::string(Reglas::NombreApuesta(c))] = {
        {"games", k.juegos},
        {"declarer_wins", k.ganadasDeclarante},
        {"declarer_success_rate", k.juegos ? static_cast<double>(k.ganadasDeclarante) / k.juegos : 0.0}};
  }
  j["contracts"] = porContrato;
  j["average_points"] = {media(static_cast<double>(puntos_[0])), media(static_cast<double>(puntos_[1]))};
  j["songs_per_game"] = media(static_cast<double>(cantes_));
  j["nocard_games"] = sincarta_;
  return j.dump();
}

}  // namespace tapete::sim

#pragma once
// Payloads of the game server: the writers of what it sends (the app's readers in
// GameOnLine/Mensajes.h read them back) and the reader of the player record it receives.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "GameOnLine/LectorJson.h"
#include "Juego/RepartoVisible.h"
#include "Reglas/Carta.h"

namespace tapete::server {

using GameOnLine::Json;

// The members of the player record JSON the server reads; the others are ignored.
struct RegistroJugador {
  std::string id;
  std::string name;
  std::string token;
  std::string idavatar;
  std::int32_t voz = 0;
  std::string mesa;
  std::string asiento;
  std::int32_t myposicion = 0;
};
// Every member above is required with its type; a rejection logs the event and the member.
std::optional<RegistroJugador> LeerRegistroJugador(const Json& p, std::string_view evento);

// A seat as the table lists it.
struct Asiento {
  bool libre = true;
  std::string name;
  bool persona = true;
  std::int32_t idavatar = -1;
  std::int32_t voz = 0;
};
using Asientos = std::array<Asiento, 4>;

Json JsonJugadores(const Asientos& a);  // "jugadores": free seats are 0
Json JsonRoster(const Asientos& a, std::array<int, 2> juegos);
Json JsonCarta(Reglas::Carta c);  // palo, figura, valor
// A card the seat may not see: its slot is kept, palo and figura "" and valor 0.
Json JsonCartaOculta();
// "cartas" of "DatosPartida" and "DatosReconectarPartida": the 20 slots as the seat sees them.
Json JsonCartas(const Juego::RepartoDeAsiento& reparto);
Json JsonCartaEchada(std::string_view mesa, Reglas::Carta c, int jugador);

Json JsonSincronizarDatos(const std::string& id, const std::string& nick, const std::string& token,
                          std::int32_t idavatar, std::int32_t voz, std::int64_t puntos);

struct MesaListada {
  Asientos asientos;
  std::array<int, 2> juegos{};
  bool experto = false;  // the server's players there are experts: "nivel": "experto"
  int espectadores = 0;
};
Json JsonMesas(const std::vector<MesaListada>& mesas);  // entry i is "M-(i+1)"
// "MesasCambiadas": the tables given, each as in "Mesas" (index 0 is "M-1").
Json JsonMesasCambiadas(const std::vector<std::pair<int, MesaListada>>& cambiadas);

// `mesa` (the table's key) is sent only when not empty: at a private table, whose key the
// player joining by its code does not know.
Json JsonUnidoMesa(std::string_view cod, const Json& roster, std::string_view mesa = {});
Json JsonMesaPrivadaCreada(std::string_view codigo, std::string_view mesa);
// "DatosEspectador": `partida` is the "message" of a "DatosReconectarPartida" with no hand.
Json JsonDatosEspectador(std::string_view mesa, int espectadores, Json partida);
Json JsonMensajeError(int cod, std::string_view texto);
Json JsonMensaje(std::string_view texto);  // {"message": texto}
Json JsonMano(int asiento);                // {"mano": asiento}
Json JsonMostrarApuesta(int jugador, int apuesta);
Json JsonCante(int jugador, Reglas::Palo palo, int valor);
Json JsonGanadorJuego(std::string_view ganador, std::array<int, 4> bazas, std::array<int, 2> puntos,
                      std::array<int, 2> juegos);
Json JsonFinPartida(std::array<int, 2> juegos);
Json JsonChat(std::string_view nombre, std::string_view mensaje);

struct LineaMes {
  std::string id;
  std::string nick;
  std::int64_t puntosmes = 0;
};
Json JsonRankingMensual(const std::vector<LineaMes>& lineas);
Json JsonMiPosicion(std::int64_t posicion, std::int64_t puntosmes);
struct LineaGanador {
  std::string id;
  std::string nick;
  std::string mes;
};
Json JsonRankingGanadores(const std::vector<LineaGanador>& lineas);

}  // namespace tapete::server

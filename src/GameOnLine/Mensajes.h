#pragma once
// Readers of the payloads the app receives from the game server. Each one
// reads the members the app uses, by name (the seats of "jugadores" by name
// and position: the member at position s must be the one named "s"); other
// members are ignored. A needed member that is missing or of another type
// rejects the payload: a log line names the event and the member and the
// reader returns nothing. `evento` is the name the payload came with (an
// "own " twin logs under its own name).

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "GameOnLine/LectorJson.h"
#include "GameOnLine/RegistrosJson.h"

namespace GameOnLine {

// "palo", "figura", "valor".
struct EntradaCarta {
  std::string palo;
  std::string figura;
  std::int32_t valor = 0;
  bool operator==(const EntradaCarta&) const = default;
};

// A seat of "jugadores": free (any number) or taken (an object).
struct EntradaJugador {
  bool libre = true;
  std::string name;
  std::string type;      // "person" for a human
  std::string idavatar;  // decimal text, "-1" for none
  std::int32_t voz = 0;
  bool operator==(const EntradaJugador&) const = default;
};
using Jugadores = std::array<EntradaJugador, 4>;

// "SincronizarDatos": the identity the server hands out. Its numbers are
// stored, so a number that is not whole or does not fit 32 bits rejects it.
struct Identidad {
  std::string id;
  std::string name;
  std::string token;
  std::int32_t idavatar = -1;  // a number here
  std::int32_t voz = 0;
  std::int32_t puntos = 0;
};
std::optional<Identidad> ReadSincronizarDatos(const Json& p,
                                              std::string_view evento = "SincronizarDatos");

// "Mesas": the 35 tables of the lobby, mesas[0] is "M-1".
struct MesaLobby {
  std::int32_t njugadores = 0;
  std::int32_t juegosequiporojo = 0;  // read only when njugadores >= 4
  std::int32_t juegosequipoazul = 0;
  Jugadores jugadores;  // taken seats carry only `name`
  bool experto = false;  // "nivel": "experto": the server's players there are experts
  std::int32_t espectadores = 0;  // 0 when absent
};
struct ListaMesas {
  std::array<MesaLobby, 35> mesas;
};
std::optional<ListaMesas> ReadMesas(const Json& p, std::string_view evento = "Mesas");

// "MesasCambiadas": only the tables that changed since the list or the last change the
// lobby had, keyed as in "Mesas" (an empty "Mesas" object is valid). A key that is no table
// rejects the whole payload.
struct MesaCambiada {
  int mesa = 1;  // 1 to 35
  MesaLobby datos;
};
std::optional<std::vector<MesaCambiada>> ReadMesasCambiadas(const Json& p,
                                                            std::string_view evento = "MesasCambiadas");

// Rankings: every entry of "users"; one bad entry (null included) rejects the list.
struct LineaRankingMensual {
  std::string id;
  std::string nick;
  std::int32_t puntosmes = 0;
};
struct LineaMiPosicion {
  std::int32_t posicion = 0;
  std::int32_t puntosmes = 0;
};
struct LineaRankingGanadores {
  std::string id;
  std::string nick;
  std::string mes;  // "yyyyMM"
};
std::optional<std::vector<LineaRankingMensual>> ReadRecibirRankingMensual(
    const Json& p, std::string_view evento = "RecibirRankingMensual");
std::optional<std::vector<LineaMiPosicion>> ReadRecibirMiPosicionRanking(
    const Json& p, std::string_view evento = "RecibirMiPosicionRanking");
std::optional<std::vector<LineaRankingGanadores>> ReadRecibirRankingGanadores(
    const Json& p, std::string_view evento = "RecibirRankingGanadores");

// Table roster: "DatosJugadores", and the "message" of "UnidoMesa".
struct DatosJugadores {
  Jugadores jugadores;
  Json jugadoresJson;  // as received, for "LevantarBots"
  std::int32_t juegosequiporojo = 0;
  std::int32_t juegosequipoazul = 0;
};
std::optional<DatosJugadores> ReadDatosJugadores(const Json& p,
                                                 std::string_view evento = "DatosJugadores");

// "UnidoMesa": the roster is read only for the codes "0" and "1".
struct UnidoMesa {
  std::string cod;
  std::optional<DatosJugadores> message;
  std::string mesa;  // the table's key, sent at a private table only
};
std::optional<UnidoMesa> ReadUnidoMesa(const Json& p, std::string_view evento = "UnidoMesa");

// "MensajeError": `codigo` is "cod" as a decimal integer (0 when it is not one).
struct MensajeError {
  std::string cod;
  std::int32_t codigo = 0;
  std::string message;
};
std::optional<MensajeError> ReadMensajeError(const Json& p,
                                             std::string_view evento = "MensajeError");

// "ComenzarPartida": the text for the start countdown.
std::optional<std::string> ReadComenzarPartida(const Json& p,
                                               std::string_view evento = "ComenzarPartida");

// "DatosPartida": one game's set-up.
struct DatosPartida {
  Jugadores jugadores;  // all four taken
  Json jugadoresJson;   // as received, for "LevantarBots"
  std::int32_t njuegosganar = 0;
  std::int32_t juegosequiporojo = 0;
  std::int32_t juegosequipoazul = 0;
  std::int32_t mano = 0;
  // 20, in deal order: the seat's own five and the trump (entry 19); the
  // others hidden, palo and figura "" (they get a face when played).
  std::vector<EntradaCarta> cartas;
};
std::optional<DatosPartida> ReadDatosPartida(const Json& p,
                                             std::string_view evento = "DatosPartida");

// "DatosReconectarPartida" (its "message"). With njugadores other than 4 the
// rest is not read; with "cartas" empty no pile or trick is read.
struct DatosReconectarPartida {
  std::int32_t njugadores = 0;
  Jugadores jugadores;
  std::int32_t njuegosganar = 0;
  std::int32_t juegosequiporojo = 0;
  std::int32_t juegosequipoazul = 0;
  std::int32_t mano = 0;
  bool apostando = false;
  std::int32_t ultimojugadorrecibetokenjugar = 0;
  std::vector<EntradaCarta> cartas;  // 20, or none when no game runs
  std::int32_t apuesta = 1;          // 1 when absent
  std::int32_t jugadorapuesta = 0;   // read when apuesta > 1
  // Pile and trick entries: won cards carry palo and figura, and jugador
  // when sent as a number; songs (figura "cantar") also valor and jugador;
  // trick cards carry palo and figura, and valor/jugador when sent as numbers.
  // "cartas" holds the seat's own cards, the trump and the cards played; the
  // others come hidden (palo and figura "").
  std::vector<CartaEchada> cartasrojo;
  std::vector<CartaEchada> cartasazul;
  std::vector<CartaEchada> cartasmano;
};
std::optional<DatosReconectarPartida> ReadDatosReconectarPartida(
    const Json& p, std::string_view evento = "DatosReconectarPartida");

// "MesaPrivadaCreada": the code to give the friends, and the table's key.
struct MesaPrivadaCreada {
  std::string codigo;
  std::string mesa;
};
std::optional<MesaPrivadaCreada> ReadMesaPrivadaCreada(const Json& p,
                                                       std::string_view evento = "MesaPrivadaCreada");

// "DatosEspectador": the table watched as it stands, in the form of "DatosReconectarPartida"
// with no hand ("cartas" holds the trump and the cards played only).
struct DatosEspectador {
  std::string mesa;
  std::int32_t espectadores = 0;
  DatosReconectarPartida partida;
};
std::optional<DatosEspectador> ReadDatosEspectador(const Json& p,
                                                   std::string_view evento = "DatosEspectador");

// "PedirApuesta", "ManoCliente", "GanadorManoCliente": the seat in "mano".
std::optional<std::int32_t> ReadMano(const Json& p, std::string_view evento);

// "MostrarApuesta".
struct MostrarApuesta {
  std::int32_t jugador = 0;
  std::int32_t apuesta = 0;
};
std::optional<MostrarApuesta> ReadMostrarApuesta(const Json& p,
                                                 std::string_view evento = "MostrarApuesta");

// "CartaMandadaCliente": palo and figura; valor and jugador when sent as numbers.
std::optional<CartaEchada> ReadCartaMandadaCliente(
    const Json& p, std::string_view evento = "CartaMandadaCliente");

// "Cante" of another player.
struct CanteRecibido {
  std::int32_t jugador = 0;
  std::string palo;
  std::int32_t valor = 0;
};
std::optional<CanteRecibido> ReadCanteRecibido(const Json& p, std::string_view evento = "Cante");

// "GanadorJuegoCliente": a game's result.
struct GanadorJuegoCliente {
  std::string ganador;  // "Rojo", anything else is Azul
  std::array<std::int32_t, 4> bazas{};
  std::int32_t puntosequiporojo = 0;
  std::int32_t puntosequipoazul = 0;
  std::int32_t juegosequiporojo = 0;
  std::int32_t juegosequipoazul = 0;
};
std::optional<GanadorJuegoCliente> ReadGanadorJuegoCliente(
    const Json& p, std::string_view evento = "GanadorJuegoCliente");

// "FinPartida": the games of "mesa".
struct FinPartida {
  std::int32_t juegosequiporojo = 0;
  std::int32_t juegosequipoazul = 0;
};
std::optional<FinPartida> ReadFinPartida(const Json& p, std::string_view evento = "FinPartida");

// "MensajeChat" received: nombre and mensaje.
std::optional<MiMensajeChat> ReadMensajeChat(const Json& p,
                                             std::string_view evento = "MensajeChat");

}  // namespace GameOnLine

#pragma once
// A run's trace (--trace) read back for stepping through: the game events in order, and the table
// as it stood after any of them, rebuilt from the first event by re-playing the games.
#include <array>
#include <istream>
#include <optional>
#include <string>
#include <vector>

#include "Juego/EstadoJuego.h"

namespace tapete::repeticion {

struct Paso {
    enum class Tipo { deal, bid, contract, play, song, trick, result, match };
    Tipo tipo = Tipo::deal;
    int linea = 0;     // in the file, 1-based
    int asiento = -1;  // bid, play, song: who; deal: the mano; contract: declarer; trick: winner
    int valor = 0;     // bid, contract, song
    int myposicion = 0;
    Reglas::Baraja deck{};
    std::array<bool, 20> oculta{};  // deal: slots the online app was not shown (filled by LeerTraza)
    Reglas::Carta carta;
    Reglas::Palo palo = Reglas::Palo::oros;
    std::string ganador;  // result, match
    std::array<int, 2> juegos{};  // result, match; deal: before it, when the trace has them
    bool conJuegos = false;       // deal: `juegos` came in the trace
    int juegosGanar = 0;          // deal: games that win the match; 0 when the trace lacks them
    std::array<std::string, 4> nombres;  // deal: by seat; empty when the trace lacks them
};

// The table after a number of steps, as the live table shows it then.
struct Mesa {
    std::optional<Juego::EstadoJuego> juego;  // the game in play (or just scored)
    int myposicion = 0;
    int juegosGanar = Reglas::kJuegosGanarOffline;
    std::array<std::string, 4> nombres;          // by seat; empty: none in the trace
    std::array<int, 2> juegos{};               // Rojo, Azul
    std::array<std::optional<int>, 4> apuestas;  // by seat: the bubbles shown (passes go at the contract)
    std::vector<Reglas::Jugada> enMesa;          // the trick on the table, a full one until collected
    std::array<std::vector<Reglas::Carta>, 4> pilas;  // by seat: the tricks it collected
    std::optional<Reglas::Equipo> ganadorJuego;  // the game just scored
    std::optional<Reglas::Equipo> ganadorPartida;
    std::string noticia;  // what the last step was, as the table says it
};

struct Carga {
    std::vector<Paso> pasos;
    std::string error;  // "line N: why"; empty when the trace was read whole
};

// Reads every line; lines of other events (protocol, screens) are skipped. A line that is not a
// JSON object, a game event with a missing or wrong member, or an event the game refuses (out of
// turn, a card not in the hand, a trick or score that differs) is an error.
Carga LeerTraza(std::istream& in);

// The table after the first `n` steps. The steps came from LeerTraza, so every one applies.
Mesa Reconstruir(const std::vector<Paso>& pasos, std::size_t n);

// Applies one step; an empty string when it applies, else why not.
std::string Aplicar(Mesa& m, const Paso& p);

// Seconds the table's card flights take, as the screen measures them.
struct Vuelos {
    double reparto = 0;   // one dealt card, from the deal pile to a hand
    double carta = 0;     // a card played, from a hand to the trick
    double recogida = 0;  // a trick collected, to its pile
};

// The game-clock seconds the offline table lets pass between step k - 1 and step k (k >= 1).
double Pausa(const std::vector<Paso>& pasos, std::size_t k, const Vuelos& v);

}  // namespace tapete::repeticion

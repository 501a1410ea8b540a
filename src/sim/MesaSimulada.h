#pragma once
// A headless table: four bots driving the game state, one whole game per call.
// The deck order plus the bots' decisions replay a game exactly.

#include <array>
#include <functional>
#include <optional>
#include <string_view>

#include "GameBots/Bot.h"
#include "GameBots/BotExperto.h"
#include "Reglas/ListaFija.h"
#include "Juego/EstadoJuego.h"
#include "Reglas/Baraja.h"
#include "Reglas/Baza.h"
#include "Reglas/Mesa.h"

namespace tapete::sim {

struct EntradaJuego {
  Reglas::Baraja deck;          // deal order: card i goes to seat (mano + i) mod 4
  int mano = 0;
  std::array<int, 2> juegos{};  // games Rojo and Azul have before this game
};

struct Canto {
  int seat = 0;
  Reglas::Palo palo = Reglas::Palo::oros;
  int valor = 0;
  int antesDe = 0;  // cards played in the game before the song
};

struct RegistroJuego {
  struct DatosBotJuego {
    int jugada = 0;  // book play, 0 for none
    int apuesta = 1; // bid stored after the deal
  };
  std::array<DatosBotJuego, 4> bots{};
  Reglas::ListaFija<std::array<int, 2>, 4> bids;  // [seat, bid] in speaking order
  int contract = 1;
  int declarer = 0;
  int leader = 0;
  Reglas::ListaFija<Reglas::Jugada, 20> plays;
  Reglas::ListaFija<Canto, 8> songs;
  Reglas::ListaFija<int, 5> tricks;                // winner of each trick
  std::array<int, 4> bazas{};
  std::array<int, 2> points{};
  Reglas::Equipo winner = Reglas::Equipo::Rojo;
  std::array<int, 2> games{};              // after the game
  bool nocard = false;
  // Set when a bot failed the host (no card, a record that names no card, two cards):
  // the game stops there and the rest of the record is incomplete.
  const char* error = nullptr;
};

class MesaSimulada final : public AnfitrionBots {
 public:
  // The computer players of each team (Rojo, Azul) play at this level; the book by default.
  explicit MesaSimulada(std::array<NivelBot, 2> niveles = {NivelBot::libro, NivelBot::libro},
                        Experto::Ajustes ajustes = {});
  MesaSimulada(const MesaSimulada&) = delete;
  MesaSimulada& operator=(const MesaSimulada&) = delete;

  // Plays one game from the dealt deck to the score. `registro` is overwritten.
  void Jugar(const EntradaJuego& entrada, RegistroJuego& registro);
  // The same on a game already dealt (every seat a computer player), left at its end.
  void Jugar(Juego::EstadoJuego& juego, RegistroJuego& registro);

  Bot& bot(int seat) { return *bots_[seat]; }

  // Called after every decision of a seat (a bid or a turn) with the thread's CPU time it
  // took, when set: for measuring the players.
  std::function<void(int seat, bool apuesta, double segundos)> alDecidir;

  // Answers of the bots.
  void FIFOCartaMandadaCliente(const CartaEchada& carta) override;
  void CantarBots(const CartaEchada& cante) override;
  void JugarCarta(const Reglas::Jugada& jugada) override;
  void CantarPalo(Reglas::Palo palo, int valor, int jugador) override;

 private:
  // An answer, read from its record when it arrives.
  struct Pendiente {
    enum class Tipo { carta, cante, invalida } tipo = Tipo::invalida;
    Reglas::Carta carta;  // carta
    Canto canto;          // cante
  };
  void Encolar(const Pendiente& p);
  void Turno(int seat);
  void Fallo(const char* texto);

  std::array<std::unique_ptr<Bot>, 4> bots_;
  Reglas::ListaFija<Pendiente, 4> pendientes_;
  bool desbordado_ = false;

  // The game in progress.
  Juego::EstadoJuego* juego_ = nullptr;
  RegistroJuego* reg_ = nullptr;
};

}  // namespace tapete::sim

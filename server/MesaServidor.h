#pragma once
// One table of the server: four seats, the waiting room, the match driven through the game
// state, the server's own players (Bot), forced moves, rejoining and the rematch.
//
// Runs on the server's one thread; talks to the players only through SalidaMesa.

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>

#include "Cargas.h"
#include "Metricas.h"
#include "GameBots/Bot.h"
#include "GameBots/BotExperto.h"
#include "GameOnLine/Registros.h"
#include "Juego/EstadoPartida.h"
#include "Reglas/Baraja.h"
#include "Ritmo/ColaMesa.h"
#include "platform/Trace.h"
#include "platform/socketio/Server.h"

namespace tapete::server {

// What a table asks of the server around it.
class SalidaMesa {
 public:
  // To the player's connection, if it has one.
  virtual void EnviarA(const std::string& jugador, std::string_view evento, const Json& payload) = 0;
  // An encoded event, shared by every player it goes to.
  virtual void EnviarTrama(const std::string& jugador, const sio::Server::Frame& trama) = 0;
  // Seats or game counts changed: the lobby is out of date.
  virtual void MesaCambiada() = 0;
  // A match ended with this person seated: the points it earned (the ranking rule).
  virtual void PuntosDePartida(const std::string& jugador, int puntos) = 0;
  // The table no longer holds the player.
  virtual void AsientoLiberado(const std::string& jugador) = 0;
  // The last person left: a private table may go.
  virtual void MesaVacia(const std::string& clave) = 0;

 protected:
  ~SalidaMesa() = default;
};

struct ConfigMesa {
  int juegosGanar = 11;
  double botDelay = 0.8;   // seconds before a server player acts
  double turnTime = 15;    // seconds a person whose connection is gone has
  double turnGrace = 2;    // seconds past the app's turn bar and rematch countdown, for the network
  double pausaJuego = 6;   // seconds between a game's result and the next deal
  NivelBot nivelBot = NivelBot::libro;  // how the server's own players play
};

struct Persona {
  std::string id;
  std::string nick;
  std::int32_t idavatar = -1;
  std::int32_t voz = 0;
};

enum class Union {
  nuevo,    // sat down at a free seat
  retoma,   // took its own seat of the running match again
  ocupado,  // the seat is somebody else's
};

class MesaServidor final : public AnfitrionBots {
 public:
  // `privada`: its key goes out with "UnidoMesa", since its players join by a code.
  MesaServidor(std::string clave, bool privada, boost::asio::io_context& ioc, SalidaMesa& salida,
               const ConfigMesa& config, Reglas::FuenteAzar& azar, platform::Trace* trace);
  ~MesaServidor();

  const std::string& Clave() const { return clave_; }
  // Where the table counts its cards, bids, refusals and matches (null: nowhere).
  void MedirEn(Metricas* m) { metricas_ = m; }
  // A match runs (or pauses between games).
  bool Jugando() const { return fase_ == Fase::partida || fase_ == Fase::pausa; }
  // Seats are held while no match runs: before one starts, or at the rematch.
  bool Esperando() const { return !Jugando() && Ocupados() > 0; }
  bool HayPersonas() const;
  // A match is on (dealt, between games or its rematch window).
  bool EnJuego() const { return fase_ != Fase::espera; }

  // "PlayerMesa" for seat 0-3; on nuevo/retoma the answers have been sent.
  Union Sentar(const Persona& p, int asiento);
  void Abandonar(const std::string& jugador);
  // The person's connection went away (it comes back through Sentar).
  void Ausente(const std::string& jugador);
  void LevantarBots(const std::string& jugador);
  void Apuesta(const std::string& jugador, const GameOnLine::Apuesta& a);
  void Carta(const std::string& jugador, const GameOnLine::CartaEchada& c);
  void Cante(const std::string& jugador, const GameOnLine::Cante& c);
  void Revancha(const std::string& jugador);
  // The app showed the match's end ("PreguntarRevancha"): its rematch countdown follows.
  void PreguntarRevancha(const std::string& jugador);
  // The person's app went to the background (true) or came back: its clocks stand still meanwhile.
  void SegundoPlano(const std::string& jugador, bool entra);
  void PerfilCambiado(const Persona& p);

  // Spectators: they get what every seat sees, never a hand (Juego::kSinAsiento); on joining,
  // the table as it stands ("DatosEspectador").
  void Mirar(const std::string& jugador);
  void DejarDeMirar(const std::string& jugador);
  const std::vector<std::string>& Espectadores() const { return espectadores_; }

  MesaListada Listado() const;
  // The ids of the persons seated.
  std::vector<std::string> Personas() const;
  void Parar();

  // --- AnfitrionBots: the answers of a server player during its turn
  void FIFOCartaMandadaCliente(const CartaEchada& carta) override;
  void CantarBots(const CartaEchada& cante) override;

 private:
  enum class Fase { espera, partida, pausa, revancha };
  struct Silla {
    enum class Tipo { libre, persona, bot } tipo = Tipo::libre;
    Persona persona;       // persona
    bool presente = true;  // persona: has a connection
    bool revancha = false; // persona: asked for the rematch
    std::unique_ptr<Bot> bot;
    std::string nombreBot;
    std::int32_t avatarBot = 0;
    int juegosDeclarados = 0;  // games won as declarer in this match (contract values)
    // persona: what its app's queue is showing, to start its clocks when the app shows them
    ritmo::ColaMesa cola;
    int repartos = 0;            // deals its table screen has had (every sixth comes after an ad)
    double revanchaHasta = 0.0;  // when its rematch countdown is over, the grace included
  };

  int AsientoDe(const std::string& jugador) const;
  Asientos VistaAsientos() const;
  Json Roster() const;
  int Ocupados() const;

  // To every person seated; the seat `propio` gets the "own " twin. The spectators get the
  // common frame when `aEspectadores`.
  void Difundir(std::string_view evento, const Json& payload, int propio = -1, bool aEspectadores = true);
  void DifundirSalvo(int asiento, std::string_view evento, const Json& payload, bool aEspectadores = true);

  std::array<int, 2> Juegos() const;
  void Trazar(Json e);

  void EmpezarPartida();
  void Repartir();
  // `otraVez` false: the seat to act keeps its turn (a song), which is not handed out again.
  void Procesar(bool otraVez = true);
  void Turno();
  void Programar(double segundos);
  // The event goes to every person seated but `salvo`; each seat's queue model hears what it does.
  void Anotar(ritmo::Paso paso, int salvo = -1);
  void AnotarReparto();
  // The clock of the turn the person at `asiento` has, from limiteTurno_: stopped while its app
  // is in the background.
  void ProgramarTurno(int asiento);
  // The rematch window, until the last countdown of who has not asked is over.
  void ProgramarRevancha();
  // The person at `asiento` was seen acting: its app's queue moves on from now.
  void Visto(int asiento);
  void Actuar();
  void ActuaBot(int asiento);
  void Forzar(int asiento);
  // The game a person's decision is for, when the sender holds that seat at this table.
  Juego::EstadoJuego* JuegoDe(const std::string& jugador, std::string_view evento, std::string_view mesa,
                              int jugadorPayload, int& asiento);
  void FinPartida();
  void Contar(std::atomic<std::uint64_t> Metricas::*cifra);
  void Rechazar(MotivoRechazo m);
  void ComprobarRevancha();
  void CerrarRevancha();
  void Reiniciar();
  void Vaciar(int asiento);
  void BotToma(int asiento);
  void NuevoBot(int asiento);
  // The deal as the seat sees it (Juego::RepartoVisible); Juego::kSinAsiento for a spectator.
  Json DatosPartida(int asiento) const;
  Json DatosReconectar(int asiento) const;

  const std::string clave_;
  const bool privada_;
  SalidaMesa& salida_;
  ConfigMesa config_;
  Reglas::FuenteAzar& azar_;
  platform::Trace* trace_;
  Metricas* metricas_ = nullptr;
  boost::asio::steady_timer timer_;
  std::uint64_t generacion_ = 0;  // silences a timer armed before the last change

  std::array<Silla, 4> sillas_;
  std::vector<std::string> espectadores_;
  Fase fase_ = Fase::espera;
  std::optional<Juego::EstadoPartida> partida_;
  std::size_t emitidos_ = 0;  // events of the current game already told
  double limiteTurno_ = 0.0;  // a connected person's turn: when the server plays for it
  int nombresUsados_ = 0;

  // A server player's answers during its turn.
  struct Respuesta {
    std::optional<CartaEchada> cante;
    std::optional<CartaEchada> carta;
  } respuesta_;
};

}  // namespace tapete::server

#pragma once
// One game of the table as a plain value: dealt deck in, decisions applied one at a time,
// public events out. No scene, no I/O, no clock; every rule is one of Reglas/.
//
// Usage (the simulator, the offline host and the server drive it the same way):
//
//   Juego::EstadoPartida partida(11, {Control::persona, Control::computadora, ...});
//   Juego::EstadoJuego* juego = partida.Repartir(azar);     // shuffle, next mano, deal
//   while (!juego->Terminado()) {
//     const int s = juego->Turno();                         // whose decision is due
//     if (juego->DecisionDe(s) == Decision::apuesta) juego->Apostar(s, bid);
//     else { juego->Cantar(s, 20); juego->Jugar(s, carta); } // each: ok() or a Rechazo
//   }
//   for (const Evento& e : juego->Eventos()) if (VisiblePara(e, s)) ...;  // what happened
//   juego->Resultado(); partida.Juegos(); partida.Terminada(); partida.Actual();
//
// A seat is a person (its card is put to the acceptance rule) or a computer player (its card
// is only checked to be in its hand): the bots' own choices follow rules of their own. A song
// is a press of the song controls (Cantar: their checks, in their order), a computer player's
// own choice of suit and value (CantarComputadora), or a song the table takes as it comes
// (Anunciar: a press it judged itself, or a computer player's song it does not check).

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "Reglas/ListaFija.h"
#include "Reglas/Apuesta.h"
#include "Reglas/Baraja.h"
#include "Reglas/Baza.h"
#include "Reglas/Cante.h"
#include "Reglas/Carta.h"
#include "Reglas/Mascara.h"
#include "Reglas/Mesa.h"
#include "Reglas/Resultado.h"

namespace Juego {

enum class Control : std::uint8_t { persona, computadora };
using Controles = std::array<Control, 4>;

// What is due from a seat.
enum class Decision : std::uint8_t { ninguna, apuesta, carta };

// Why a decision was refused. MensajeRechazo gives the table's text where it shows one.
enum class Rechazo : std::uint8_t {
  ninguno,
  terminado,          // the game is over
  fueraDeTurno,       // no such decision is due from this seat now
  noEsApuesta,        // not 1, 2, 4 or 5
  apuestaNoOfrecida,  // above the games the side still needs
  cartaNoEnMano,      // "Carta no valida."
  cartaNoValida,      // the acceptance rule refused it: "Carta no valida."
  canteContrato,      // "En Varnela y Quintola no se canta."
  canteTurno,         // "Tienes que esperar tu turno para cantar."
  canteDerecho,       // "No puedes cantar."
  canteYa40,          // "Ya has cantado las 40."
  canteSin40,         // "No tienes las 40 para poder cantarlas."
  canteSinCante,      // "No tienes cante."
  canteNoValido,      // a song whose value is not 20 or 40, or a computer player's from a person's seat
};

std::string_view MensajeRechazo(Rechazo r);  // empty when the table shows nothing
Rechazo RechazoDeCante(Reglas::FalloCante f);

struct Respuesta {
  Rechazo rechazo = Rechazo::ninguno;
  Reglas::Palo palo = Reglas::Palo::oros;  // a song: the suit sung
  int valor = 0;                           // a song: 20 or 40
  bool ok() const { return rechazo == Rechazo::ninguno; }
  std::string_view mensaje() const { return MensajeRechazo(rechazo); }
};

// Something that happened at the table, in order. Only `cartasPropias` is private.
struct Evento {
  enum class Tipo : std::uint8_t {
    reparto,        // asiento: the mano; carta: the face-up trump card; juegos: before the game
    cartasPropias,  // asiento: whose five cards (`cartas`, in the order dealt); that seat only
    apuesta,        // asiento spoke; valor: the bid
    contrato,       // asiento: the declarer (the last speaker under pass); valor: the contract
    carta,          // asiento played carta
    cante,          // asiento sang palo for valor (20 or 40)
    baza,           // asiento won the trick just completed
    resultado,      // equipo won; puntos, bazas, juegos after the game
    finPartida,     // equipo won the match; juegos
  };
  Tipo tipo = Tipo::reparto;
  std::int8_t asiento = -1;
  std::int16_t valor = 0;
  Reglas::Carta carta;
  Reglas::Palo palo = Reglas::Palo::oros;
  Reglas::Equipo equipo = Reglas::Equipo::Rojo;
  std::array<std::int16_t, 2> puntos{};
  std::array<std::int8_t, 2> juegos{};
  std::array<std::int8_t, 4> bazas{};
  std::array<Reglas::Carta, 5> cartas{};
};

// Who holds no seat (a spectator) sees the public events only.
inline constexpr int kSinAsiento = -1;

// A seat sees every public event and its own cards.
constexpr bool VisiblePara(const Evento& e, int asiento) {
  return e.tipo != Evento::Tipo::cartasPropias || e.asiento == asiento;
}

class EstadoJuego {
 public:
  // Deals `deck` (card i to seat (mano + i) mod 4) and opens the bidding with the mano.
  // `juegos`: the games Rojo and Azul have; `njuegosganar`: games that win the match.
  EstadoJuego(const Reglas::Baraja& deck, int mano, std::array<int, 2> juegos, int njuegosganar,
              Controles controles);

  // --- where the game is
  bool Terminado() const { return fase_ == Fase::terminado; }
  bool Pujando() const { return fase_ == Fase::apuestas; }
  int Turno() const { return Terminado() ? -1 : turno_; }  // the seat a decision is due from
  Decision DecisionDe(int asiento) const;

  // --- what a seat may do now
  std::vector<int> ApuestasPosibles(int asiento) const;  // ascending; empty when not its turn
  Rechazo PuedeApostar(int asiento, int apuesta) const;
  std::vector<Reglas::Carta> CartasPosibles(int asiento) const;  // in hand order
  Rechazo PuedeJugar(int asiento, Reglas::Carta c) const;
  // The cards of the seat's hand the acceptance rule lets it play now, as bits (the turn is
  // not checked).
  Reglas::Mascara Aceptadas(int asiento) const;
  // Suits the seat could sing now (the 40 in trumps, a 20 elsewhere); empty when it may not.
  std::vector<Reglas::Palo> CantesPosibles(int asiento) const;
  // The song controls' checks, in their order, for a press asking for `valorPedido` (40 the
  // 40, anything else the 20). `aTiempo` false: the table has not yet handed the seat its
  // turn (a deal or a trick still flying), which fails the turn check.
  Respuesta ComprobarCante(int asiento, int valorPedido, bool aTiempo = true) const;

  // --- decisions
  Respuesta Apostar(int asiento, int apuesta);
  Respuesta Jugar(int asiento, Reglas::Carta c);
  // A press of the song controls (the checks above), then the song.
  Respuesta Cantar(int asiento, int valorPedido);
  // A computer player's own song: it chose the suit and the value; only its turn and its
  // side's right are checked.
  Respuesta CantarComputadora(int asiento, Reglas::Palo palo, int valor);
  // A song the table takes as it comes: a press it judged with its own fields, or a computer
  // player's song, which the offline table does not check. Only the value (20 or 40) is.
  Respuesta Anunciar(int asiento, Reglas::Palo palo, int valor);

  // --- facts of the game
  int Mano() const { return mano_; }
  int Repartidor() const { return Reglas::Repartidor(mano_); }
  Reglas::Carta CartaTriunfo() const { return Reglas::CartaTriunfo(deck_); }
  Reglas::Palo Triunfo() const { return triunfo_; }
  const Reglas::Baraja& Baraja() const { return deck_; }
  Control ControlDe(int asiento) const { return controles_[asiento]; }
  std::array<int, 2> JuegosAntes() const { return juegos_; }
  int JuegosGanar() const { return njuegosganar_; }
  // Games the seat's side still lacks to win the match.
  int Necesidad(int asiento) const;
  std::span<const Reglas::Carta> Cartas(int asiento) const;  // the hand, in the order dealt
  int Contrato() const { return contrato_; }                 // 1 until the bidding ends
  int Declarante() const { return declarante_; }             // -1 until the bidding ends
  bool SeQuedaFuera(int asiento) const;
  std::span<const Reglas::Jugada> Baza() const { return {bazasEnMesa_[actual_].data(), nbaza_}; }  // in play order
  std::span<const Reglas::Jugada> UltimaBaza() const { return {bazasEnMesa_[actual_ ^ 1].data(), nultima_}; }
  int GanadorUltimaBaza() const { return ganadorUltima_; }  // -1 before the first trick
  int Ronda() const { return ronda_; }  // tricks completed
  const std::array<int, 4>& Bazas() const { return bazas_; }
  std::span<const Reglas::EntradaPila> Pila(Reglas::Equipo e) const;
  // The seat's side holds the right to sing (a person's: its side won the last trick; a
  // computer player's: its side won a trick since the last song).
  bool PuedeCantar(int asiento) const { return derecho_[asiento]; }
  std::span<const Reglas::Palo> Cantados(int asiento) const;  // suits the seat sang, in order
  // Valid once Terminado(): winner, points, games after the game.
  const Reglas::ResultadoJuego& Resultado() const { return resultado_; }
  bool PartidaTerminada() const;

  std::span<const Evento> Eventos() const { return eventos_.span(); }

 private:
  enum class Fase : std::uint8_t { apuestas, juego, terminado };
  static constexpr std::size_t kMaxEventos = 48;  // a game has at most 42
  static constexpr std::size_t kMaxPila = 28;  // 20 cards, the monte, songs (one a turn at most)

  Evento& Nuevo(Evento::Tipo t, int asiento);
  int IndiceEnMano(int asiento, Reglas::Carta c) const;
  // PuedeJugar, also giving the card's place in the hand.
  Rechazo Comprobar(int asiento, Reglas::Carta c, int& indice) const;
  void CompletarBaza();
  void Puntuar();
  void AnotarCante(int asiento, Reglas::Palo palo, int valor);

  Reglas::Baraja deck_;
  int mano_;
  std::array<int, 2> juegos_;
  int njuegosganar_;
  Controles controles_;
  Reglas::Palo triunfo_;
  Fase fase_ = Fase::apuestas;
  int turno_;
  int contrato_ = Reglas::kPaso;
  int declarante_ = -1;
  std::array<std::array<Reglas::Carta, 5>, 4> manos_{};
  std::array<std::uint8_t, 4> nmanos_{};
  // The trick in play and the last one completed take turns in these two: no copy per trick.
  std::array<std::array<Reglas::Jugada, 4>, 2> bazasEnMesa_{};
  int actual_ = 0;
  std::size_t nbaza_ = 0;
  std::size_t nultima_ = 0;
  int ganadorUltima_ = -1;
  int ronda_ = 0;
  std::array<int, 4> bazas_{};
  std::array<Reglas::ListaFija<Reglas::EntradaPila, kMaxPila>, 2> pilas_;
  std::array<bool, 4> derecho_{};
  std::array<std::array<Reglas::Palo, 4>, 4> cantados_{};
  std::array<std::uint8_t, 4> ncantados_{};
  Reglas::ResultadoJuego resultado_{};
  Reglas::ListaFija<Evento, kMaxEventos> eventos_;
};

}  // namespace Juego

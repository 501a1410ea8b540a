#pragma once
// What one seat may know of a game, as a plain value folded from the events that seat may see:
// its own hand, the face-up trump, the bids, the contract, the tricks, the songs, whose turn, and
// what they imply (the cards still in each hand, the suits a seat did not follow). No scene, no
// I/O, no clock; every rule is one of Reglas/.
//
// Usage: one fold for every source.
//
//   Juego::VistaAsiento v(asiento);
//   for (const Evento& e : juego.Eventos()) v.Aplicar(e);   // a game state's events, or ...
//   v.Repartir(mano, triunfo, mias, juegos, ganar); v.Apuesta(s, 2); v.Carta(s, c); ...  // a wire
//   if (v.PuedeJugar(c) == Rechazo::ninguno) send(c);      // a local move is checked first
//
// The fold records what the table reports and never refuses it: the server (or the game state)
// is the truth, the view only follows. Turns follow from the rules as the events come; a source
// that names the turn itself (a server's turn message) says so with FijarTurno.

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "Juego/EstadoJuego.h"
#include "Reglas/Apuesta.h"
#include "Reglas/Baza.h"
#include "Reglas/Carta.h"
#include "Reglas/ListaFija.h"

namespace Juego {

struct ApuestaVista {
  int asiento = 0;
  int valor = 0;
};

struct CanteVista {
  int asiento = 0;
  Reglas::Palo palo = Reglas::Palo::oros;
  int valor = 0;
};

class VistaAsiento {
 public:
  // `njuegosganar`: the games that win the match, until a deal names its own.
  explicit VistaAsiento(int asiento = 0, int njuegosganar = Reglas::kJuegosGanarOffline)
      : asiento_(((asiento % 4) + 4) % 4), njuegosganar_(njuegosganar) {}

  int Asiento() const { return asiento_; }

  // --- the fold
  // An event of a game state; false (and nothing changes) when the seat may not see it.
  bool Aplicar(const Evento& e);
  // A new game: the mano, the face-up trump card, the seat's own five cards in the order dealt,
  // the games each side has and the games that win the match.
  void Repartir(int mano, Reglas::Carta triunfo, std::span<const Reglas::Carta> mias,
                std::array<int, 2> juegos, int njuegosganar);
  // A seat spoke. A contract ends the bidding, four passes end it at the seat before the mano.
  void Apuesta(int asiento, int valor);
  // The bidding is over with this contract and declarer (a source that says so; the bids may
  // already have ended it).
  void FinApuestas(int declarante, int contrato);
  // A seat played a card. The seat's own card leaves the hand; another's is counted off.
  void Carta(int asiento, Reglas::Carta c);
  void Cante(int asiento, Reglas::Palo palo, int valor);
  // The trick in play goes to `ganador`, as the table says (its winner by the rules otherwise).
  void Baza(int ganador);
  void Terminar();
  // The turn as a source names it; -1 gives nobody a turn.
  void FijarTurno(int asiento);
  // A game joined part-way (a rejoin), after Repartir with the cards still held and FinApuestas:
  // the cards of the completed tricks (the seat that played each, -1 when not known) and the
  // songs. Who won each trick is not known, only how many were played; the right to sing
  // waits for the next trick.
  void Reanudar(std::span<const Reglas::Jugada> ganadas, std::span<const CanteVista> cantes);

  // --- where the game is
  bool Repartido() const { return fase_ != Fase::sinJuego; }
  bool Pujando() const { return fase_ == Fase::apuestas; }
  bool Jugando() const { return fase_ == Fase::juego; }
  bool Terminado() const { return fase_ == Fase::terminado; }
  int Turno() const { return turno_; }
  bool MiTurno() const { return turno_ == asiento_ && (Pujando() || Jugando()); }
  Decision MiDecision() const;

  // --- facts
  int Mano() const { return mano_; }
  int Repartidor() const { return Reglas::Repartidor(mano_ < 0 ? 0 : mano_); }
  Reglas::Carta CartaTriunfo() const { return triunfo_; }
  Reglas::Palo Triunfo() const { return triunfo_.palo; }
  std::array<int, 2> JuegosAntes() const { return juegos_; }
  int JuegosGanar() const { return njuegosganar_; }
  // Games the seat's side still lacks to win the match.
  int Necesidad() const;
  std::span<const Reglas::Carta> Cartas() const { return {mano_propia_.data(), nmano_}; }  // own, in deal order
  bool TengoCarta(Reglas::Carta c) const;
  // The highest contract bid so far (1 while all passed); the declarer once the bidding ended.
  int Contrato() const { return contrato_; }
  int Declarante() const { return declarante_; }
  bool SeQuedaFuera(int asiento) const;
  std::span<const ApuestaVista> Apuestas() const { return apuestas_.span(); }
  // The bid the seat made this game; 0 when it did not speak.
  int ApuestaDe(int asiento) const;
  std::span<const Reglas::Jugada> Baza() const { return {baza_.data(), nbaza_}; }  // in play order
  std::span<const Reglas::Jugada> UltimaBaza() const { return {ultima_.data(), nultima_}; }
  int GanadorUltimaBaza() const { return ganadorUltima_; }
  int Ronda() const { return ronda_; }  // tricks completed
  const std::array<int, 4>& Bazas() const { return bazas_; }
  std::span<const CanteVista> Cantes() const { return cantes_.span(); }
  // Suits the seat itself sang, in order.
  std::span<const Reglas::Palo> Cantados() const { return {cantados_.data(), ncantados_}; }
  // The seat's side won the last trick and nobody has sung since.
  bool PuedeCantar() const { return derecho_; }
  // Cards a seat still holds, by count.
  int CartasEnMano(int asiento) const { return quedan_[asiento]; }
  // The card was played this game (or is the seat's own).
  bool Vista(Reglas::Carta c) const;
  // The seat played another suit on a lead of `palo`: under the acceptance rule it holds none.
  bool NoSiguio(int asiento, Reglas::Palo palo) const;

  // --- the seat's own moves, checked before they are sent
  Rechazo PuedeApostar(int apuesta) const;
  std::vector<int> ApuestasPosibles() const;
  Rechazo PuedeJugar(Reglas::Carta c) const;
  std::vector<Reglas::Carta> CartasPosibles() const;  // in hand order
  // The song controls' checks for a press asking for `valorPedido` (40 the 40, else the 20);
  // `aTiempo` false: the table has not handed the turn out yet (a card or a song in the air).
  Respuesta ComprobarCante(int valorPedido, bool aTiempo = true) const;

 private:
  enum class Fase : std::uint8_t { sinJuego, apuestas, juego, terminado };
  static constexpr int kNadie = -1;

  void Cerrar(int declarante, int contrato);

  int asiento_;
  Fase fase_ = Fase::sinJuego;
  int njuegosganar_;
  int mano_ = -1;
  int turno_ = kNadie;
  Reglas::Carta triunfo_;
  std::array<int, 2> juegos_{};
  std::array<Reglas::Carta, 5> mano_propia_{};
  std::size_t nmano_ = 0;
  std::array<int, 4> quedan_{};
  int contrato_ = 1;
  int declarante_ = -1;
  Reglas::ListaFija<ApuestaVista, 4> apuestas_;
  std::array<Reglas::Jugada, 4> baza_{};
  std::size_t nbaza_ = 0;
  std::array<Reglas::Jugada, 4> ultima_{};
  std::size_t nultima_ = 0;
  int ganadorUltima_ = -1;
  int ronda_ = 0;
  std::array<int, 4> bazas_{};
  Reglas::ListaFija<CanteVista, 8> cantes_;
  std::array<Reglas::Palo, 4> cantados_{};
  std::size_t ncantados_ = 0;
  bool derecho_ = false;
  std::uint32_t vistas_ = 0;                    // a Reglas::Mascara: played, or the seat's own
  std::array<std::uint8_t, 4> nosiguio_{};      // by seat: a bit per suit
};

}  // namespace Juego

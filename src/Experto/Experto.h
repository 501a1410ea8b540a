#pragma once
// The expert player's decisions. A card: deal the unseen hands many times as the public
// events allow, play each deal out exactly with every hand open, and take the card that wins
// most often (then by the best average margin). A bid: the same deals, each bid played out
// with the later speakers bidding by the book. Songs: whenever it may.
//
// Every decision reads the game's events (those of other seats' hands are skipped) and is
// seeded from the seat's deal and the decision's index, so a match replays exactly.
//
// A decision can run in slices: Empezar, then Pensar(n samples) until it answers true, then
// the answer; Decidir does it in one go.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "Experto/Muestreo.h"
#include "Experto/Resolver.h"
#include "Experto/Vista.h"
#include "Juego/EstadoJuego.h"
#include "Reglas/Carta.h"

namespace Experto {

struct Ajustes {
  int muestrasCarta = 100;    // deals solved for a card
  int muestrasApuesta = 100;  // deals solved for a bid
};

// The seed of a decision: the seat's own deal and how far the game has gone.
std::uint64_t Semilla(const Vista& v, std::uint64_t salt);

// The song the seat would sing now (the 40 first, then the 20s in suit order), if any.
std::optional<Reglas::Palo> CanteDe(const Vista& v);

class Pensador {
 public:
  Pensador(int asiento, Perfiles perfiles, ApuestaLibro libro, Ajustes ajustes = {});

  int asiento() const { return asiento_; }
  const Perfiles& perfiles() const { return perfiles_; }

  // --- one decision in slices
  // Starts the decision due from the seat in this game; false when none is due.
  bool Empezar(std::span<const Juego::Evento> eventos, int njuegosganar);
  // Thinks over at most `muestras` more deals; true when the answer is ready.
  bool Pensar(int muestras);
  bool EsApuesta() const { return apuesta_; }
  int Apuesta() const;           // the bid, once ready
  Reglas::Carta Carta() const;   // the card, once ready

  // --- in one go
  int DecidirApuesta(std::span<const Juego::Evento> eventos, int njuegosganar);
  Reglas::Carta DecidirCarta(std::span<const Juego::Evento> eventos, int njuegosganar);
  std::optional<Reglas::Palo> Cante(std::span<const Juego::Evento> eventos, int njuegosganar) const;

  const Vista& vista() const { return vista_; }
  long nodos() const { return resolver_.nodos(); }

 private:
  struct Opcion {
    int jugada = 0;         // card number, or bid
    long ganadas = 0;       // deals won
    long margen = 0;        // sum of the margins, this seat's side
  };
  void MuestraCarta(const std::array<Mascara, 4>& manos);
  void MuestraApuesta(const std::array<Mascara, 4>& manos);
  // Plays the deal out from the first lead under `contrato` by `declarante`: this side's
  // result (won or not, margin).
  std::pair<bool, int> JugarDesdeSalida(const std::array<Mascara, 4>& manos, int contrato, int declarante);
  int Elegida() const;

  int asiento_;
  Perfiles perfiles_;
  ApuestaLibro libro_;
  Ajustes ajustes_;
  Resolver resolver_;

  // The decision in progress.
  Vista vista_;
  bool apuesta_ = false;
  bool listo_ = true;
  int hechas_ = 0;
  int objetivo_ = 0;
  std::optional<Muestreador> muestreador_;
  std::optional<Reglas::AzarSemilla> azar_;
  std::vector<Opcion> opciones_;
  Posicion raiz_;
};

}  // namespace Experto

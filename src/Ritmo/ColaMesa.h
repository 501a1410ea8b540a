#pragma once
// When an online table shows what the server sent it. The app's queue takes the events one at a
// time, in the order sent, and each holds it for as long as the pacing table says; the game server
// keeps one of these per connected seat to start that seat's clocks when its app shows them.
//
// Times are seconds on the caller's clock (the server's). The model gives the latest moment the
// app starts each event when frames are not slow and the network is quick; the server's grace
// covers the rest.
#include <span>

namespace tapete::ritmo {

// What an event does to the queue of the app it is sent to.
enum class Paso {
  inmediato,        // the roster, the join answer, the start text, the end of the bidding, another seat's turn
  reparto,          // a deal: its flights one after the other
  repartoAnuncio,   // a deal the house ad comes before
  apuesta,          // a bid shown
  carta,            // a card played flies to its trick area
  cante,            // another player's song shown, then its card flies to the singer's hand
  baza,             // a full trick stays, then flies to its pile
  resultado,        // a game's result panel
  finPartida,       // the result that ends the match, the end panels; then the rematch countdown
  turno,            // the app's own turn: its bar starts and the queue waits for the decision
};

// Seconds the event holds the queue before the next one may start (a turn: none of its own; the
// queue goes on when the decision is seen).
double Retencion(Paso p);

class ColaMesa {
 public:
  // The queue is empty and idle at `t` (the table screen just opened, or the app was seen acting).
  void Acuerdo(double t);
  // The event sent at `t` is added; returns when the app starts showing it.
  double Encolar(double t, Paso p);
  // When the app is done with everything added (after a match's last result: the rematch
  // countdown shows).
  double Libre() const { return libre_; }

  // The app's clock stands still from `t` (in the background, or behind the house ad's panel).
  void Parar(double t);
  // It runs again at `t`. Returns the seconds everything pending moved: the stop, less the part
  // already counted for a house ad.
  double Seguir(double t);
  bool Parada() const { return parada_; }

 private:
  double libre_ = 0.0;
  double anuncio_ = 0.0;  // house-ad time counted in a deal and not yet seen as a stop
  bool parada_ = false;
  double desde_ = 0.0;
};

// What happened, in order: an event sent, or the app's clock stopping or running again.
struct Suceso {
  enum class Tipo { enviado, parada, vuelta };
  double t;
  Paso paso = Paso::inmediato;
  Tipo tipo = Tipo::enviado;
};

// When the app starts showing the last event sent in `sucesos`, its queue idle from `acuerdo` on:
// the computation above as one function of what happened since that point. A stop that ends
// after that event started moves it too, as a turn's bar stands still with the clock.
double Visible(double acuerdo, std::span<const Suceso> sucesos);

}  // namespace tapete::ritmo

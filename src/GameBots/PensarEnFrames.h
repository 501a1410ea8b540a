#pragma once
// A computer player's decision spread over the table's frames. The book answers at once, as
// always. The expert starts when the host asks, thinks in slices of at most a given real time
// per frame (one sampled deal after another), and answers when done, through the host as a
// book player would; meanwhile the table keeps drawing (the previous card flies on).

#include <chrono>
#include <functional>

#include "GameBots/Bot.h"
#include "GameBots/BotExperto.h"

namespace tapete {

class PensarEnFrames {
 public:
  // Thinking per frame: with the rest of a frame's work well inside 16 ms.
  static constexpr std::chrono::microseconds kPresupuesto{6000};

  // The bot's turn to play: its song and card reach the host now or in a later Paso.
  void Turno(Bot& bot);
  // The bot's turn to speak: `alApostar` gets the bid now or in a later Paso.
  void Apuesta(Bot& bot, std::function<void(int)> alApostar);
  // Thinks for the pending decision for at most `presupuesto`; answers once it is ready.
  void Paso(std::chrono::microseconds presupuesto = kPresupuesto);
  // Drops the pending decision (a new deal, a new match, the table closing).
  void Cancelar();
  bool Pensando() const { return bot_ != nullptr; }

 private:
  void Responder();

  BotExperto* bot_ = nullptr;
  std::function<void(int)> alApostar_;
};

}  // namespace tapete

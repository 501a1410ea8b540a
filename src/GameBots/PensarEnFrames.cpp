/*
 * Holds at most one pending expert decision: Turno or Apuesta opens it, Paso advances it until its
 * time is spent, and Responder delivers it; other bots answer at once.
 */
#include "GameBots/PensarEnFrames.h"

namespace tapete {

void PensarEnFrames::Turno(Bot& bot) {
  Cancelar();
  auto* e = dynamic_cast<BotExperto*>(&bot);
  if (!e || !e->Empezar()) return bot.HandheldManoCliente();
  bot_ = e;
  if (e->Pensar(0)) Responder();  // nothing to weigh: one card it may play
}

void PensarEnFrames::Apuesta(Bot& bot, std::function<void(int)> alApostar) {
  Cancelar();
  auto* e = dynamic_cast<BotExperto*>(&bot);
  if (!e || !e->Empezar()) return alApostar(bot.PedirApuesta());
  bot_ = e;
  alApostar_ = std::move(alApostar);
  if (e->Pensar(0)) Responder();
}

void PensarEnFrames::Paso(std::chrono::microseconds presupuesto) {
  if (!bot_) return;
  const auto hasta = std::chrono::steady_clock::now() + presupuesto;
  do {
    if (bot_->Pensar(1)) return Responder();
  } while (std::chrono::steady_clock::now() < hasta);
}

void PensarEnFrames::Responder() {
  BotExperto* b = bot_;
  // The pending state is emptied before the answer goes out, because the callback may ask for the
  // next bid and so fill these same fields again.
  auto alApostar = std::move(alApostar_);
  bot_ = nullptr;
  alApostar_ = nullptr;
  const int respuesta = b->Responder();
  if (alApostar) alApostar(respuesta);
}

void PensarEnFrames::Cancelar() {
  bot_ = nullptr;
  alApostar_ = nullptr;
}

}  // namespace tapete

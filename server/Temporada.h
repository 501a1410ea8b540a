#pragma once
// The month of the ranking and its turnover: when the local month changes, the month that
// ended gets its winner recorded (the store records a month's winner at most once, so a
// restart or a second server asking again changes nothing).

#include <optional>
#include <string>

#include "PlayerStore.h"
#include "platform/LocalTime.h"

namespace tapete::server {

class Temporada {
 public:
  Temporada(PlayerStore& store, const platform::Clock& reloj);

  // The month points go to now ("yyyyMM").
  std::string MesActual() const;
  // Looks at the clock; when the month has turned (or on the first call, for the month
  // before the current one) asks the store to record the winner. Returns the winner recorded
  // or found for the month that ended, when one was asked for.
  std::optional<WinnerLine> Comprobar();

 private:
  PlayerStore& store_;
  const platform::Clock& reloj_;
  std::string visto_;  // the month seen at the last check; empty before the first
};

// "yyyyMM" of the month before `mes`.
std::string MesAnterior(const std::string& mes);

}  // namespace tapete::server

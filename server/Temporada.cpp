/*
 * Notices when the local month has changed and asks the store for the winner of the month that
 * ended; the last month seen is kept between calls, so checks within one month never reach the
 * store.
 */
#include "Temporada.h"

#include "platform/Log.h"

namespace tapete::server {

std::string MesAnterior(const std::string& mes) {
  platform::LocalDateTime t;
  t.year = std::stoi(mes.substr(0, 4));
  t.month = std::stoi(mes.substr(4, 2)) - 1;
  // January leaves month 0, so "202501" becomes December 2024, "202412".
  if (t.month == 0) {
    t.month = 12;
    --t.year;
  }
  return platform::formatLocalTime(t, platform::kYearMonthFormat);
}

Temporada::Temporada(PlayerStore& store, const platform::Clock& reloj) : store_(store), reloj_(reloj) {}

std::string Temporada::MesActual() const { return platform::localYearMonth(reloj_); }

std::optional<WinnerLine> Temporada::Comprobar() {
  const std::string ahora = MesActual();
  if (ahora == visto_) return std::nullopt;
  // On the first check the month before may have ended while no server ran.
  const std::string terminado = visto_.empty() ? MesAnterior(ahora) : visto_;
  visto_ = ahora;
  auto r = store_.recordMonthWinner(terminado);
  if (!r) {
    platform::logLine("ranking: winner of " + terminado + " not recorded: " + r.failure().message);
    visto_.clear();  // ask again at the next check
    return std::nullopt;
  }
  // Nobody scored in that month; visto_ stays set, so it is not asked about again.
  if (!r.value()) return std::nullopt;
  platform::logLine("ranking: winner of " + terminado + " is " + r.value()->nick);
  return r.value();
}

}  // namespace tapete::server

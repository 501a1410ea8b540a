// When the online table shows a turn, from what was sent to it and when.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Ritmo/ColaMesa.h"
#include "Ritmo/Pausas.h"

namespace {

using namespace tapete::pausas;
using tapete::ritmo::ColaMesa;
using tapete::ritmo::Paso;
using tapete::ritmo::Suceso;
using tapete::ritmo::Visible;

// How long a deal keeps the queue busy: its cards fly one after another.
constexpr double kReparto = kCartasReparto * kVuelo;

Suceso En(double t, Paso p) { return {t, p}; }
Suceso Para(double t) { return {t, Paso::inmediato, Suceso::Tipo::parada}; }
Suceso Sigue(double t) { return {t, Paso::inmediato, Suceso::Tipo::vuelta}; }

struct Caso {
  std::string que;
  // When the table opened. Nothing shows before it, so a turn sent at 8 to a table opened at 10
  // shows at 10.
  double acuerdo;
  std::vector<Suceso> sucesos;
  // When the turn shows, on the same clock as the times in `sucesos`.
  double visible;
};

TEST(ColaMesa, TheTurnShowsWhenTheQueueHasShownEverythingBeforeIt) {
  // A step starts at its own time or when the queue is done with the earlier ones, whichever is
  // later. A stop moves what is pending by its length: a deal at 0 stopped from 1 to 3 ends at
  // kReparto + 2. A stop during the ad counts only beyond its countdown: from 0.2 to 10.2 it adds
  // 10 - kAnuncio to kAnuncio + kReparto, which gives kReparto + 10.
  const std::vector<Caso> casos{
      {"an idle queue shows it as it comes", 0, {En(5, Paso::turno)}, 5},
      {"the table opened after it was sent", 10, {En(8, Paso::turno)}, 10},
      {"a deal and three bids, sent at once", 0,
       {En(0, Paso::reparto), En(0, Paso::apuesta), En(0, Paso::apuesta), En(0, Paso::apuesta), En(0, Paso::turno)},
       kReparto + 3 * kApuesta},
      {"the server's players bid while the cards fly", 0,
       {En(0, Paso::reparto), En(0.8, Paso::inmediato), En(0.8, Paso::apuesta), En(1.6, Paso::apuesta),
        En(2.4, Paso::apuesta), En(2.4, Paso::turno)},
       kReparto + 3 * kApuesta},
      {"events slower than the queue", 0, {En(0, Paso::reparto), En(20, Paso::apuesta), En(30, Paso::turno)}, 30},
      {"three cards and the trick collected", 0,
       {En(0, Paso::carta), En(0, Paso::carta), En(0, Paso::carta), En(0, Paso::carta), En(0, Paso::baza),
        En(0, Paso::inmediato), En(0, Paso::turno)},
       4 * kVueloLento + kBaza + kVueloLento},
      {"another player's song", 0, {En(0, Paso::cante), En(0, Paso::turno)}, kCante + kVueloLento},
      {"a result, then the next deal", 0,
       {En(0, Paso::resultado), En(6.4, Paso::reparto), En(6.4, Paso::turno)}, 6.4 + kReparto},
      {"a result the queue is still busy with when the next deal comes", 0,
       {En(0, Paso::baza), En(0, Paso::resultado), En(2, Paso::reparto), En(2, Paso::turno)},
       kBaza + kVueloLento + kResultadoOnline + kReparto},
      {"the house ad before a deal", 0,
       {En(0, Paso::repartoAnuncio), En(0, Paso::apuesta), En(0, Paso::turno)}, kAnuncio + kReparto + kApuesta},
      {"the house ad kept open longer than its countdown", 0,
       {En(0, Paso::repartoAnuncio), Para(0.2), En(1, Paso::turno), Sigue(10.2)}, kReparto + 10},
      {"the house ad closed as soon as it may be: counted once", 0,
       {En(0, Paso::repartoAnuncio), Para(0.2), Sigue(0.2 + kAnuncio), En(8, Paso::turno)}, kAnuncio + kReparto},
      {"in the background while idle: the turn waits for the app to come back", 0,
       {Para(2), En(3, Paso::turno), Sigue(10)}, 10},
      {"in the background during the turn: its bar stands still", 0,
       {En(0, Paso::turno), Para(4), Sigue(9)}, 5},
      {"back from the background before the turn was sent", 0,
       {En(0, Paso::reparto), Para(1), Sigue(3), En(3, Paso::turno)}, kReparto + 2},
  };
  for (const Caso& c : casos) EXPECT_DOUBLE_EQ(Visible(c.acuerdo, c.sucesos), c.visible) << c.que;
}

TEST(ColaMesa, TheRematchCountdownShowsAfterTheLastResultAndItsPanels) {
  ColaMesa c;
  c.Acuerdo(0);
  c.Encolar(0, Paso::carta);
  // Encolar returns when the step shows, here once the card sent before it has landed.
  EXPECT_DOUBLE_EQ(c.Encolar(0, Paso::finPartida), kVueloLento);
  // Libre is when the queue runs dry: the result and two panels after that card.
  EXPECT_DOUBLE_EQ(c.Libre(), kVueloLento + kResultadoOnline + 2 * kPanelFinOnline);
  // Seen acting again (the app asked for the rematch): its queue is idle from then on.
  c.Acuerdo(20);
  // Sent at 15 but held until 20, the time just given to Acuerdo.
  EXPECT_DOUBLE_EQ(c.Encolar(15, Paso::turno), 20);
}

TEST(ColaMesa, AStopReportsHowFarItMovedWhatIsPending) {
  ColaMesa c;
  c.Acuerdo(0);
  c.Encolar(0, Paso::repartoAnuncio);
  c.Parar(1);
  EXPECT_TRUE(c.Parada());
  c.Parar(2);  // a second report of the same stop changes nothing
  // The stop lasted kAnuncio + 3 and the ad covers kAnuncio of it. Had the second Parar restarted
  // the stop at 2, this would be 2.
  EXPECT_DOUBLE_EQ(c.Seguir(1 + kAnuncio + 3), 3.0) << "only what the ad's count does not cover";
  EXPECT_FALSE(c.Parada());
  EXPECT_DOUBLE_EQ(c.Seguir(30), 0.0) << "not stopped";
  c.Parar(40);
  // The ad's allowance was used up by the first stop, so the whole 45 - 40 = 5 counts.
  EXPECT_DOUBLE_EQ(c.Seguir(45), 5.0) << "the ad was counted already";
}

}  // namespace

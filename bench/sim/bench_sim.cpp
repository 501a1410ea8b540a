// Whole simulated games: shuffle, deal, bidding, five tricks, scoring, four bots.
#include <benchmark/benchmark.h>

#include "Juego/EstadoJuego.h"
#include "Reglas/Azar.h"
#include "platform/Log.h"
#include "sim/MesaSimulada.h"
#include "sim/Partida.h"

namespace {

// Independent games at varied scores, so every contract and the need limit come up.
void BM_JuegoCompleto(benchmark::State& state) {
  tapete::platform::setLogSink([](std::string_view) {});
  tapete::sim::MesaSimulada mesa;
  Reglas::AzarSemilla azar(12345);
  tapete::sim::EntradaJuego e;
  tapete::sim::RegistroJuego r;
  long puntos = 0;
  for (auto _ : state) {
    Reglas::Barajar(e.deck, azar);
    e.mano = azar.Rango(0, 4);
    e.juegos = {azar.Rango(0, 11), azar.Rango(0, 11)};
    mesa.Jugar(e, r);
    puntos += r.points[0];
    benchmark::DoNotOptimize(r);
  }
  benchmark::DoNotOptimize(puntos);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_JuegoCompleto);

// Matches to 11 games as tapete-sim --matches plays them; items are games.
void BM_PartidaCompleta(benchmark::State& state) {
  tapete::platform::setLogSink([](std::string_view) {});
  tapete::sim::MesaSimulada mesa;
  Reglas::AzarSemilla azar(54321);
  long juegos = 0;
  for (auto _ : state) {
    tapete::sim::JugarPartida(mesa, azar, [&](const tapete::sim::EntradaJuego&,
                                              const tapete::sim::RegistroJuego& r) {
      ++juegos;
      benchmark::DoNotOptimize(r);
    });
  }
  state.SetItemsProcessed(juegos);
}
BENCHMARK(BM_PartidaCompleta);

// The game state alone: every seat a computer player leading or following with its first card.
void BM_EstadoJuego(benchmark::State& state) {
  Reglas::AzarSemilla azar(777);
  Reglas::Baraja deck;
  constexpr Juego::Controles kBots{Juego::Control::computadora, Juego::Control::computadora,
                                   Juego::Control::computadora, Juego::Control::computadora};
  long puntos = 0;
  for (auto _ : state) {
    Reglas::Barajar(deck, azar);
    Juego::EstadoJuego j(deck, azar.Rango(0, 4), {0, 0}, 11, kBots);
    while (!j.Terminado()) {
      const int s = j.Turno();
      if (j.Pujando())
        j.Apostar(s, 1);
      else
        j.Jugar(s, j.Cartas(s)[0]);
    }
    puntos += j.Resultado().puntos[0] + static_cast<long>(j.Eventos().size());
  }
  benchmark::DoNotOptimize(puntos);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EstadoJuego);

}  // namespace

BENCHMARK_MAIN();

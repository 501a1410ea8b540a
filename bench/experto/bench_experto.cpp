// The expert team against the book over whole matches to 11: each deal sequence is played
// twice, the expert as Rojo and as Azul, so both teams get the same cards. Prints the match
// win rate with its 95% interval, and the CPU time of the expert's decisions (per card, per
// bid: mean and p99), each measured on the thread that made it.
//
//   bench_experto [--matches N] [--seed S] [--hilos H] [--muestras-carta K] [--muestras-apuesta K]
//
// N defaults to 4000 (2000 deal sequences); H threads split the matches, one match per
// thread at a time (run it under taskset with H 1 for one core).

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

#include "Reglas/Azar.h"
#include "Reglas/Mesa.h"
#include "platform/Log.h"
#include "sim/MesaSimulada.h"
#include "sim/Partida.h"

namespace {

struct Totales {
  long partidas = 0;
  long ganadas = 0;       // by the expert team
  long juegos = 0;
  long juegosExperto = 0; // games won by the expert team
  std::vector<double> cartas, apuestas;  // seconds per decision
  bool fallo = false;
};

std::uint64_t SemillaDe(std::uint64_t semilla, long i) {
  Reglas::AzarSemilla a(semilla * 0x9E3779B97F4A7C15ull + static_cast<std::uint64_t>(i));
  return a.Siguiente();
}

// One match with the expert as team `experto` (0 Rojo, 1 Azul) on the deals of `semilla`.
void Partida(std::uint64_t semilla, int experto, const Experto::Ajustes& ajustes, Totales& t) {
  std::array<tapete::NivelBot, 2> niveles{tapete::NivelBot::libro, tapete::NivelBot::libro};
  niveles[experto] = tapete::NivelBot::experto;
  tapete::sim::MesaSimulada mesa(niveles, ajustes);
  mesa.alDecidir = [&](int seat, bool apuesta, double s) {
    if (seat % 2 != experto) return;
    (apuesta ? t.apuestas : t.cartas).push_back(s);
  };
  Reglas::AzarSemilla azar(semilla);
  std::array<int, 2> juegos{};
  const bool ok = tapete::sim::JugarPartida(mesa, azar, [&](const tapete::sim::EntradaJuego&,
                                                            const tapete::sim::RegistroJuego& r) {
    if (r.error) return;
    ++t.juegos;
    if (Reglas::IndiceEquipo(r.winner) == experto) ++t.juegosExperto;
    juegos = r.games;
  });
  if (!ok) t.fallo = true;
  ++t.partidas;
  if (juegos[experto] > juegos[1 - experto]) ++t.ganadas;
}

double Media(const std::vector<double>& v) {
  double s = 0;
  for (double x : v) s += x;
  return v.empty() ? 0 : s / static_cast<double>(v.size());
}

double Percentil(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const auto i = static_cast<std::size_t>(std::ceil(p * static_cast<double>(v.size()))) - 1;
  return v[std::min(i, v.size() - 1)];
}

template <class T>
bool Numero(std::string_view s, T& out) {
  const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && p == s.data() + s.size();
}

}  // namespace

int main(int argc, char** argv) {
  tapete::platform::setLogSink([](std::string_view) {});
  long partidas = 4000;
  std::uint64_t semilla = 1;
  int hilos = 1;
  Experto::Ajustes ajustes;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string_view a = argv[i], v = argv[i + 1];
    bool ok = false;
    if (a == "--matches") ok = Numero(v, partidas) && partidas >= 2;
    else if (a == "--seed") ok = Numero(v, semilla);
    else if (a == "--hilos") ok = Numero(v, hilos) && hilos >= 1;
    else if (a == "--muestras-carta") ok = Numero(v, ajustes.muestrasCarta) && ajustes.muestrasCarta >= 1;
    else if (a == "--muestras-apuesta") ok = Numero(v, ajustes.muestrasApuesta) && ajustes.muestrasApuesta >= 1;
    if (!ok) {
      std::fprintf(stderr, "bench_experto: bad argument: %s %s\n", argv[i], argv[i + 1]);
      return 2;
    }
  }
  if (argc % 2 == 0) {
    std::fprintf(stderr, "bench_experto: bad argument: %s\n", argv[argc - 1]);
    return 2;
  }

  const long pares = partidas / 2;
  std::vector<Totales> porHilo(static_cast<std::size_t>(hilos));
  std::vector<std::thread> trabajo;
  for (int h = 0; h < hilos; ++h)
    trabajo.emplace_back([&, h] {
      for (long i = h; i < pares; i += hilos) {
        const std::uint64_t s = SemillaDe(semilla, i);
        Partida(s, 0, ajustes, porHilo[static_cast<std::size_t>(h)]);
        Partida(s, 1, ajustes, porHilo[static_cast<std::size_t>(h)]);
      }
    });
  for (auto& t : trabajo) t.join();

  Totales t;
  for (const Totales& x : porHilo) {
    t.partidas += x.partidas;
    t.ganadas += x.ganadas;
    t.juegos += x.juegos;
    t.juegosExperto += x.juegosExperto;
    t.cartas.insert(t.cartas.end(), x.cartas.begin(), x.cartas.end());
    t.apuestas.insert(t.apuestas.end(), x.apuestas.begin(), x.apuestas.end());
    t.fallo = t.fallo || x.fallo;
  }
  const double n = static_cast<double>(t.partidas);
  const double p = static_cast<double>(t.ganadas) / n;
  const double margen = 1.96 * std::sqrt(p * (1 - p) / n);
  std::printf("expert team vs book: %ld matches to 11 (%ld deal sequences, teams swapped), %d+%d samples\n",
              t.partidas, pares, ajustes.muestrasCarta, ajustes.muestrasApuesta);
  std::printf("match wins: %ld = %.1f%% (95%% interval %.1f-%.1f%%)\n", t.ganadas, 100 * p,
              100 * (p - margen), 100 * (p + margen));
  std::printf("games won: %ld of %ld = %.1f%%\n", t.juegosExperto, t.juegos,
              t.juegos ? 100.0 * static_cast<double>(t.juegosExperto) / static_cast<double>(t.juegos) : 0.0);
  std::printf("card decisions: %zu, mean %.2f ms, p99 %.2f ms\n", t.cartas.size(), 1e3 * Media(t.cartas),
              1e3 * Percentil(t.cartas, 0.99));
  std::printf("bid decisions: %zu, mean %.2f ms, p99 %.2f ms\n", t.apuestas.size(), 1e3 * Media(t.apuestas),
              1e3 * Percentil(t.apuestas, 0.99));
  if (t.fallo) {
    std::fprintf(stderr, "bench_experto: a game stopped on a player's error\n");
    return 1;
  }
  return 0;
}

// tapete-sim: plays games between four bots with the offline table's rules.
//   tapete-sim < games.jsonl          one game per input line, one record per output line
//   tapete-sim --matches N [--seed S] whole matches with random deals, then a summary

#include <charconv>
#include <cstdint>
#include <iostream>
#include <string>
#include <string_view>

#include "Reglas/Azar.h"
#include "platform/Log.h"
#include "sim/Lineas.h"
#include "sim/MesaSimulada.h"
#include "sim/Partida.h"

namespace {

// Two modes share one command line, and the value each returns becomes the exit status. With a
// match count, random deals are played from a single seed and only a summary is printed; without
// one, games are read from stdin and each finished game is written as a record. Either mode builds
// one table and reuses it for every game. A failed game ends the match mode at once, while the
// line mode reports it and goes on.
constexpr const char* kUso =
    "usage: tapete-sim                      (JSON lines of games on stdin)\n"
    "       tapete-sim --matches N [--seed S] [--rojo libro|experto] [--azul libro|experto]\n";

// The whole text must be the number: for "12x" parsing stops at the x, so the result is false
// although `out` already holds 12. Empty text fails too.
template <class T>
bool Numero(std::string_view s, T& out) {
  const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && p == s.data() + s.size();
}

int Lineas(std::array<tapete::NivelBot, 2> niveles) {
  tapete::sim::MesaSimulada mesa(niveles);
  tapete::sim::EntradaJuego entrada;
  tapete::sim::RegistroJuego registro;
  std::string linea;
  long numero = 0;
  int fallos = 0;
  while (std::getline(std::cin, linea)) {
    ++numero;
    // Blank lines are skipped after counting, so the numbers in messages still match the input.
    if (linea.find_first_not_of(" \t\r") == std::string::npos) continue;
    if (auto error = tapete::sim::LeerEntrada(linea, entrada)) {
      std::cerr << "tapete-sim: line " << numero << ": " << *error << "\n";
      ++fallos;
      continue;
    }
    mesa.Jugar(entrada, registro);
    if (registro.error) {
      std::cerr << "tapete-sim: line " << numero << ": game stopped: " << registro.error << "\n";
      ++fallos;
      continue;
    }
    std::cout << tapete::sim::EscribirRegistro(registro) << "\n";
  }
  std::cout.flush();
  return fallos ? 1 : 0;
}

int Partidas(long partidas, std::uint64_t semilla, std::array<tapete::NivelBot, 2> niveles) {
  tapete::sim::MesaSimulada mesa(niveles);
  tapete::sim::Resumen resumen;
  // One generator serves all matches; created inside the loop, it would restart the same sequence
  // for each match.
  Reglas::AzarSemilla azar(semilla);
  for (long i = 0; i < partidas; ++i) {
    std::array<int, 2> juegos{};
    const bool ok = tapete::sim::JugarPartida(
        mesa, azar, [&](const tapete::sim::EntradaJuego&, const tapete::sim::RegistroJuego& r) {
          // A stopped game's record is incomplete, so it stays out of the totals.
          if (r.error) return;
          resumen.Agregar(r);
          // Each game overwrites the score, leaving the final one for PartidaTerminada.
          juegos = r.games;
        });
    if (!ok) {
      std::cerr << "tapete-sim: match " << i + 1 << " stopped on a bot error\n";
      return 1;
    }
    resumen.PartidaTerminada(juegos);
  }
  std::cout << resumen.Json() << "\n";
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Each no-card case is reported in the output; stderr is kept for input errors.
  tapete::platform::setLogSink([](std::string_view) {});

  // -1 means no --matches was given; 0 is a valid count and gives a summary of no matches.
  long partidas = -1;
  std::uint64_t semilla = 1;
  std::array<tapete::NivelBot, 2> niveles{tapete::NivelBot::libro, tapete::NivelBot::libro};
  for (int i = 1; i < argc; ++i) {
    const std::string_view a = argv[i];
    const bool hayValor = i + 1 < argc;
    // A missing, malformed or negative count fails this condition and ends in the bad argument
    // branch, with status 2.
    if (a == "--matches" && hayValor && Numero(argv[i + 1], partidas) && partidas >= 0) {
      ++i;
    } else if (a == "--seed" && hayValor && Numero(argv[i + 1], semilla)) {
      ++i;
    } else if ((a == "--rojo" || a == "--azul") && hayValor && tapete::NivelDeNombre(argv[i + 1])) {
      niveles[a == "--rojo" ? 0 : 1] = *tapete::NivelDeNombre(argv[i + 1]);
      ++i;
    } else if (a == "--help" || a == "-h") {
      std::cout << kUso;
      return 0;
    } else {
      std::cerr << "tapete-sim: bad argument: " << a
                << (hayValor && (a == "--matches" || a == "--seed" || a == "--rojo" || a == "--azul") ? std::string(" ") + argv[i + 1] : "")
                << "\n" << kUso;
      return 2;
    }
  }
  if (partidas >= 0) return Partidas(partidas, semilla, niveles);
  return Lineas(niveles);
}

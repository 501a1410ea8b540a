#pragma once
// A small seeded source (splitmix64) for simulations and tests that must replay.

#include <cstdint>

#include "Reglas/Baraja.h"

namespace Reglas {

class AzarSemilla final : public FuenteAzar {
 public:
  explicit AzarSemilla(std::uint64_t semilla) : estado_(semilla) {}

  std::uint64_t Siguiente() {
    std::uint64_t z = (estado_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }

  // Multiply-shift keeps the bias far below anything a 20-card shuffle can show.
  int Rango(int desde, int hasta) override {
    const auto n = static_cast<std::uint64_t>(hasta - desde);
    const auto r = static_cast<std::uint64_t>((static_cast<unsigned __int128>(Siguiente()) * n) >> 64);
    return desde + static_cast<int>(r);
  }

 private:
  std::uint64_t estado_;
};

}  // namespace Reglas

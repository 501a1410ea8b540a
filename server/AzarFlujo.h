#pragma once
// The server's random source for the shuffle and every draw of the tables: a ChaCha20
// stream keyed from the system's cryptographic source, one key for every kBytesPorClave
// bytes drawn (a deal takes about 170), instead of one system call per draw.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>

#include "Reglas/Baraja.h"

namespace tapete::server {

class AzarFlujo final : public Reglas::FuenteAzar {
 public:
  static constexpr std::size_t kBytesPorClave = 512;
  // Fills a key; by default the system's source (libsodium's randombytes_buf).
  using Semilla = std::function<void(unsigned char*, std::size_t)>;
  explicit AzarFlujo(Semilla semilla = {});

  // Uniform in [desde, hasta).
  int Rango(int desde, int hasta) override;

 private:
  std::uint32_t Siguiente();

  Semilla semilla_;
  std::array<unsigned char, kBytesPorClave> flujo_{};
  std::size_t usados_ = kBytesPorClave;
};

}  // namespace tapete::server

/*
 * Draws numbers from a buffer of key-derived bytes: Siguiente takes four at a time and refills the
 * buffer under a new key when it runs out, and Rango maps them to a range.
 */
#include "AzarFlujo.h"

#include <sodium.h>

#include <cstring>

namespace tapete::server {

AzarFlujo::AzarFlujo(Semilla semilla) : semilla_(std::move(semilla)) {
  if (!semilla_) semilla_ = [](unsigned char* p, std::size_t n) { randombytes_buf(p, n); };
}

std::uint32_t AzarFlujo::Siguiente() {
  // usados_ starts at the full size, so the first draw makes the first key.
  if (usados_ + 4 > flujo_.size()) {
    unsigned char clave[randombytes_SEEDBYTES];
    semilla_(clave, sizeof clave);
    randombytes_buf_deterministic(flujo_.data(), flujo_.size(), clave);
    sodium_memzero(clave, sizeof clave);
    usados_ = 0;
  }
  std::uint32_t v;
  std::memcpy(&v, flujo_.data() + usados_, 4);
  usados_ += 4;
  return v;
}

int AzarFlujo::Rango(int desde, int hasta) {
  if (hasta <= desde) return desde;
  const auto n = static_cast<std::uint32_t>(hasta - desde);
  // Values past the last whole multiple of n are drawn again, so every result is as likely.
  const std::uint32_t limite = UINT32_MAX - UINT32_MAX % n;
  std::uint32_t v;
  // For n = 40 the limit is 4294967280: only the top 16 values are redrawn.
  do v = Siguiente();
  while (v >= limite);
  return desde + static_cast<int>(v % n);
}

}  // namespace tapete::server

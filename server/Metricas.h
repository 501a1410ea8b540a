#pragma once
// The server's figures for a monitoring system, written in the Prometheus text format.
//
// Counted on the game thread and read by the metrics thread (MetricasHttp.h): every figure
// is an atomic, so neither waits for the other. A small writer of our own rather than a
// client library: a dozen figures, no labels beyond a refusal's reason, no extra threads or
// HTTP stack of its own.
#include <array>
#include <atomic>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace tapete::server {

// Seconds, in fixed buckets; cumulative as the format wants it when written.
class Histograma {
 public:
  Histograma(std::initializer_list<double> limites);
  void Observar(double segundos);
  // `nombre`_bucket{le=...}, _sum and _count lines.
  void Escribir(std::string& out, std::string_view nombre) const;

 private:
  std::vector<double> limites_;
  std::vector<std::atomic<std::uint64_t>> cuentas_;  // one per bucket, the last is +Inf
  std::atomic<std::uint64_t> sumaNs_{0};
};

// Why a person's bid, card or song was refused (the label of tapete_moves_refused_total).
enum class MotivoRechazo : std::uint8_t {
  sinAsiento,       // the sender holds no seat at the table
  sinJuego,         // no game is being played
  otraMesa,         // "id" names another table
  otroAsiento,      // "jugador" is not the sender's seat
  fueraDeTurno,
  juegoTerminado,
  apuestaNoValida,  // not a bid, or above what the side needs
  cartaNoEnMano,
  cartaNoValida,    // refused by the acceptance rule
  canteNoValido,
};
inline constexpr std::size_t kMotivosRechazo = 10;
std::string_view EtiquetaRechazo(MotivoRechazo m);

struct Metricas {
  // Set by the game thread's heartbeat from what it holds.
  std::atomic<std::int64_t> conexiones{0};
  std::atomic<std::int64_t> identidades{0};
  std::atomic<std::int64_t> mesasEsperando{0};
  std::atomic<std::int64_t> mesasJugando{0};
  std::atomic<std::uint64_t> mensajesEntrada{0}, mensajesSalida{0}, bytesEntrada{0}, bytesSalida{0};
  // Counted as they happen.
  std::atomic<std::uint64_t> partidasTerminadas{0};
  std::atomic<std::uint64_t> cartas{0};
  std::atomic<std::uint64_t> apuestas{0};
  std::atomic<std::uint64_t> chatDescartadas{0};
  std::atomic<std::uint64_t> erroresAlmacen{0};
  std::array<std::atomic<std::uint64_t>, kMotivosRechazo> rechazos{};
  Histograma almacen{0.0005, 0.001, 0.0025, 0.005, 0.01, 0.025, 0.05, 0.1, 0.25, 0.5, 1, 2.5, 5, 10};
  Histograma vuelta{0.00005, 0.0001, 0.00025, 0.0005, 0.001, 0.0025, 0.005, 0.01, 0.025, 0.05, 0.1, 0.5, 1, 5};

  void Rechazo(MotivoRechazo m) { rechazos[static_cast<std::size_t>(m)].fetch_add(1, std::memory_order_relaxed); }
  // Every figure, with its HELP and TYPE lines.
  std::string Texto() const;
};

}  // namespace tapete::server
